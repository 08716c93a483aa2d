/*
 * Tests the shared CommComponent helper and the static TCommComponent functions against real Qt
 * widgets. The areas covered are focus moves, entry colours, length and enabled walks over child
 * controls, text list files, frameless-form hit tests and caption styles, copying and duplicating
 * controls, IME mode codes, Hangul compound-consonant splitting and checkbox pictures. Each test
 * builds its widgets on the stack or as children of a stack widget, so Qt's parent ownership
 * deletes them when the test returns. A fresh TestEnvironment exists for every test function, and
 * the file, dialog and code-page tests rely on its base directory and its recorded dialog answers.
 */
#include "common/GradRoundBtn.h"
#include "common/uCommComboBoxEx.h"
#include "common/uCommComponent.h"
#include "platform/core/Exception.h"
#include "platform/core/ImeMode.h"
#include "platform/db/MemTable.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/InputLength.h"
#include "tests/support/TestCodePage.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPlacedFile.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QStyle>
#include <QTest>
#include <QVariant>
#include <QWidget>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDial>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace {

// A small form: panel > inner panel > edit, a button, a spin box.
struct Form
{
    // Declared first so it is built before the members below, whose initializers take it or its
    // children as parent; it is also destroyed last, and its destructor deletes every child.
    QWidget window;
    // The raw pointers are owned through the parent chain: window holds panel and spin, panel
    // holds inner and button, and inner holds edit.
    QFrame *panel = new QFrame(&window);
    QFrame *inner = new QFrame(panel);
    QLineEdit *edit = new QLineEdit(inner);
    // The button shares the panel with inner, so a walk rooted at the panel reaches it, while spin
    // sits directly on the window outside that subtree.
    QPushButton *button = new QPushButton(panel);
    QSpinBox *spin = new QSpinBox(&window);

    Form()
    {
        // Object names are what QVERIFY2 prints in enabledOfChildren and what the name-based
        // checks compare.
        window.setObjectName(QStringLiteral("fForm"));
        panel->setObjectName(QStringLiteral("Panel1"));
        inner->setObjectName(QStringLiteral("Panel2"));
        edit->setObjectName(QStringLiteral("edName"));
        button->setObjectName(QStringLiteral("Ok"));
        spin->setObjectName(QStringLiteral("spCount"));
    }
};

// Two signed 16-bit words as a hit-test message carries them.
std::uint32_t pointWords(int x, int y)
{
    // Each coordinate keeps only its low 16 bits, with x in the low word and y in the high one:
    // pointWords(-498, 302) gives 0xFE0E | 0x012E << 16 = 0x012EFE0E, so a negative value survives
    // only as its two's-complement word.
    return std::uint32_t(std::uint16_t(x)) | (std::uint32_t(std::uint16_t(y)) << 16);
}

// Lists direct children only, in the parent's child-list order, so nested widgets and copies made
// elsewhere do not show up.
QStringList childNames(const QWidget *parent)
{
    QStringList names;
    for (const QWidget *w : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        names << w->objectName();
    return names;
}

} // namespace

// Qt Test runs each private slot as a test function, calling init before and cleanup after every
// one; a slot ending in _data supplies the rows for the test of the same name.
class TestCommComponentForms : public QObject
{
    Q_OBJECT

private slots:
    // A new environment per test means dialog answers queued or entries recorded in one test are
    // never seen by the next.
    void init() { env_ = std::make_unique<TestEnvironment>(); }
    void cleanup() { env_.reset(); }

    void focusChecks();
    void entryColours();
    void maxLengthOfChildren();
    void enabledOfChildren();
    void fieldTextEvent();

    void textFiles_data();
    void textFiles();
    void textListReadsOnlyARegularFile_data();
    void textListReadsOnlyARegularFile();
    void overwriteAsks();

    void hitTest_data();
    void hitTest();
    void borderlessForm();
    void captionHiddenOnceShownAgain();
    void panelCaptionAndMenuFont();

    void copyObject();
    void duplicateChildren();

    void imeCodes();
    void imeModesOfControls();
    void findByComboBox();

    void splitKeys_data();
    void splitKeys();
    void splitOnAnEdit();
    void checkBoxPictures();

private:
    std::unique_ptr<TestEnvironment> env_;
};

void TestCommComponentForms::focusChecks()
{
    Form form;
    // The edit is not hidden itself, but its parent panel is, so it counts as not visible only
    // through an ancestor.
    auto *hiddenPanel = new QFrame(&form.window);
    auto *behind = new QLineEdit(hiddenPanel);
    hiddenPanel->hide();
    form.window.show();
    form.window.activateWindow();
    // Keyboard focus only lands in the active window, so every focus check waits until the window
    // is active.
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    QVERIFY(CommComponent->SetFocus(form.edit));
    QVERIFY(form.edit->hasFocus());

    // Disabled, hidden, inside a hidden panel: refused, and the focus stays where it was.
    form.button->setEnabled(false);
    form.spin->hide();
    // The four refused targets are a disabled button, a hidden spin box, an edit inside a hidden
    // panel and a null pointer; each is tried through both entry points.
    for (QWidget *w : {static_cast<QWidget *>(form.button), static_cast<QWidget *>(form.spin),
                       static_cast<QWidget *>(behind), static_cast<QWidget *>(nullptr)}) {
        QVERIFY(!CommComponent->SetFocus(w));
        QVERIFY(!CommComponent->SetFocusAfterProcessMessages(w, true));
        QVERIFY(form.edit->hasFocus());
    }

    form.spin->show();
    // The mode is stored as a dynamic property on the edit; SetFocusAfterProcessMessages reads it
    // only when forceIME is true.
    form.edit->setProperty("imeMode", int(imAlpha));
    QVERIFY(CommComponent->SetFocusAfterProcessMessages(form.spin, false));
    QVERIFY(form.spin->hasFocus());
    // With forceIME false no conversion is written to the edit being left or to the one focused.
    QVERIFY(!form.edit->property("imeConversion").isValid());
    // With forceIME the control's mode reaches its input method (alphanumeric: conversion 0).
    QVERIFY(CommComponent->SetFocusAfterProcessMessages(form.edit, true));
    QVERIFY(form.edit->hasFocus());
    QCOMPARE(form.edit->property("imeConversion"), QVariant(0));

    // A handler run by the pending events deletes the control: nothing is focused.
    QPointer<QLineEdit> doomed = new QLineEdit(&form.window);
    doomed->show();
    // A zero-delay single shot runs when pending events are next processed, that is, inside
    // SetFocusAfterProcessMessages, before it focuses the control.
    QTimer::singleShot(0, &form.window, [doomed] { delete doomed; });
    QVERIFY(!CommComponent->SetFocusAfterProcessMessages(doomed, true));
    QVERIFY(!doomed);

    // Stack-allocated and top-level, so it has no parent window to be focused in.
    QLineEdit lonely; // a control without parent is never focused
    lonely.show();
    QVERIFY(!CommComponent->SetFocus(&lonely));
}

void TestCommComponentForms::entryColours()
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *money = new CurrencyEdit(&window);
    auto *button = new QPushButton(&window);
    // The base colour from before any change, which SetExitColor must bring back.
    const QColor base = edit->palette().color(QPalette::Base);
    for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(money)}) {
        CommComponent->SetEnterColor(w);
        // Both a plain line edit and the currency edit take the same fixed entry colour on the
        // Base role.
        QCOMPARE(w->palette().color(QPalette::Base), QColor(0xF7, 0xF7, 0xFF));
        CommComponent->SetExitColor(w);
        QCOMPARE(w->palette().color(QPalette::Base), base);
    }
    // A button is not an entry control, so neither it nor a null pointer changes anything.
    const QPalette before = button->palette();
    CommComponent->SetEnterColor(button);
    CommComponent->SetEnterColor(nullptr);
    QCOMPARE(button->palette(), before);

    // A combo box opens its list on entry and closes it on exit.
    auto *combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("A"), QStringLiteral("B")});
    // The popup list can only be shown once its window is exposed.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CommComponent->SetEnterColor(combo);
    QVERIFY(combo->view()->isVisible());
    CommComponent->SetExitColor(combo);
    QVERIFY(!combo->view()->isVisible());
}

void TestCommComponentForms::maxLengthOfChildren()
{
    Form form;
    auto *second = new QLineEdit(form.panel);
    form.edit->setText(QStringLiteral("abcdef"));
    second->setText(QStringLiteral("abcdefghij"));
    // A limit of 0 is none; the spin box's own line edit is part of the spin box.
    QLineEdit *inner = form.spin->findChild<QLineEdit *>();
    QVERIFY(inner);
    // A limit of 1 against five characters would fail the check if this edit were walked, so the
    // null result proves the spin box's inner edit is skipped.
    setMaxInputLength(inner, 1);
    inner->setText(QStringLiteral("12345"));
    // Both edits are longer than any limit, but neither has one yet.
    QCOMPARE(CommComponent->CheckMaxLengthOfChildren(&form.window), nullptr);

    // Depth-first in creation order: the nested edit comes before the later one.
    setMaxInputLength(form.edit, 5);
    setMaxInputLength(second, 5);
    // edName (6 characters) and the second edit (10 characters) both exceed 5; the nested edName
    // is found first.
    QCOMPARE(CommComponent->CheckMaxLengthOfChildren(&form.window), form.edit);
    setMaxInputLength(form.edit, 6);
    // A length equal to the limit passes (6 of 6), so only the second edit is reported.
    QCOMPARE(CommComponent->CheckMaxLengthOfChildren(&form.window), second);
    QCOMPARE(form.edit->text(), QStringLiteral("abcdef")); // the check cuts nothing

    // The pages of a tab widget are walked.
    auto *tabs = new QTabWidget(&form.window);
    auto *page = new QWidget;
    tabs->addTab(page, QStringLiteral("General"));
    // Moves the second edit onto the tab page, then sets its limit again before the walk.
    second->setParent(page);
    setMaxInputLength(second, 5);
    // The walk is rooted at the tab widget itself and still reaches the edit on its page.
    QCOMPARE(CommComponent->CheckMaxLengthOfChildren(tabs), second);
}

void TestCommComponentForms::enabledOfChildren()
{
    Form form;
    CommComponent->SetEnabledOfChildren(form.panel, false);
    // The panel and everything under it carry the disabled attribute; the object name is printed
    // if one does not.
    for (QWidget *w : {static_cast<QWidget *>(form.panel), static_cast<QWidget *>(form.inner),
                       static_cast<QWidget *>(form.edit), static_cast<QWidget *>(form.button)})
        QVERIFY2(w->testAttribute(Qt::WA_Disabled), qPrintable(w->objectName()));
    // The spin box is a sibling of the panel, not a child, so it stays enabled.
    QVERIFY(form.spin->isEnabled());
    CommComponent->SetEnabledOfChildren(form.panel, true);
    QVERIFY(form.edit->isEnabled());
}

void TestCommComponentForms::fieldTextEvent()
{
    MemTable table;
    // A string field of size 20 on an in-memory table, used only for its text handler.
    Field *name = table.addField(QStringLiteral("NAME"), ftString, 20);
    QStringList typed;
    name->setOnSetText([&typed](Field &, const QString &text) { typed << text; });
    // Returns the handler that was set and leaves the field with none.
    Field::SetTextHandler saved = CommComponent->DisableFieldSetTextEvent(name);
    QVERIFY(saved);
    QVERIFY(!name->onSetText());
    CommComponent->EnableFieldSetTextEvent(name, saved);
    // Calling the restored handler reaches the original lambda, which records the text.
    name->onSetText()(*name, QStringLiteral("x"));
    QCOMPARE(typed, QStringList{"x"});
}

void TestCommComponentForms::textFiles_data()
{
    // Each row pairs an ANSI code page with the exact bytes TStringsToText must write; every line
    // ends in CR LF.
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << "UTF-8" << QByteArray("\xEC\xA0\x84\xEC\xB2\xB4\r\nA\xF0\x9F\x98\x80\r\n");
    // The CP949 row writes "?" in place of the emoji on the second line, as its literal shows.
    QTest::newRow("CP949") << "CP949" << QByteArray("\xC0\xFC\xC3\xBC\r\nA?\r\n");
}

void TestCommComponentForms::textFiles()
{
    QFETCH(QString, codePage);
    QFETCH(QByteArray, bytes);
    // The row's code page stays selected while ansi lives, and the bytes written follow it.
    const ScopedAnsiCodePage ansi(codePage);
    const QString path = env_->baseDir() + QStringLiteral("lines.txt");
    // The last argument false means no overwrite question is asked.
    CommComponent->TStringsToText({QStringLiteral("전체"), QStringLiteral("A😀")}, path, false);
    QCOMPARE(readBytes(path), bytes);

    QWidget window;
    // The list starts with one stale line, so two lines afterwards show that the read replaces its
    // contents rather than adding to them.
    QStringList lines{QStringLiteral("old")};
    CommComponent->TextToTStrings(&window, lines, path);
    QCOMPARE(lines.value(0), QStringLiteral("전체"));
    QCOMPARE(lines.size(), 2);
    // The window passed in must have its updates enabled after the read.
    QVERIFY(window.updatesEnabled());

    // A line that does not decode, or a file that cannot be opened: the error passes on and the
    // list keeps what it held.
    const QStringList before = lines;
    // The middle line holds bytes that are not valid UTF-8; only the UTF-8 row expects the read to
    // fail on them.
    writeBytes(path, QByteArray("first\r\n\xFF\xFE\xFD\r\nthird\r\n"));
    if (codePage == u"UTF-8") {
        QVERIFY_THROWS_EXCEPTION(EncodingError, CommComponent->TextToTStrings(&window, lines, path));
        QCOMPARE(lines, before);
        QVERIFY(window.updatesEnabled());
    }
    // A missing file raises IoError under either code page.
    QVERIFY_THROWS_EXCEPTION(IoError, CommComponent->TextToTStrings(&window, lines, path + ".missing"));
    QCOMPARE(lines, before);
}

void TestCommComponentForms::textListReadsOnlyARegularFile_data()
{
    // Adds one row per placed-file kind, under the int column kind.
    addPlacedKindRows();
}

// A list file linked elsewhere is read; a FIFO, a folder or a device is refused at once by name
// and the list keeps what it held.
void TestCommComponentForms::textListReadsOnlyARegularFile()
{
    QFETCH(int, kind);
    const QString path = env_->baseDir() + QStringLiteral("list.txt");
    // placed.ok() must hold, so a kind that could not be placed is reported as a failure instead
    // of being judged by the read.
    const PlacedFile placed(PlacedKind(kind), path, "linked\r\n");
    QVERIFY(placed.ok());
    QWidget window;
    QStringList lines{QStringLiteral("old")};
    // Only the link kind may return normally; every other kind must end in the catch, and any
    // exception other than IoError fails the test.
    try {
        CommComponent->TextToTStrings(&window, lines, path);
        QCOMPARE(PlacedKind(kind), PlacedKind::LinkToRegular);
        QCOMPARE(lines, QStringList{QStringLiteral("linked")});
    } catch (const IoError &e) {
        QVERIFY2(PlacedKind(kind) != PlacedKind::LinkToRegular, qPrintable(e.message()));
        // The message names the function and the quoted path exactly.
        QCOMPARE(e.message(), QStringLiteral("TCommComponent.TextToTStrings: \"%1\" is not a regular file.").arg(path));
        QCOMPARE(lines, QStringList{QStringLiteral("old")});
    }
}

void TestCommComponentForms::overwriteAsks()
{
    const QString path = env_->baseDir() + QStringLiteral("list.txt");
    writeBytes(path, "kept\r\n");
    // The queued answer is used by the next dialog; cancelling leaves the existing file as it was.
    env_->dialogs().answers.append(mrCancel);
    CommComponent->TStringsToText({QStringLiteral("new")}, path, true);
    QCOMPARE(readBytes(path), QByteArray("kept\r\n"));
    QCOMPARE(env_->dialogs().entries.size(), 1);
    // The question text, its type and its OK/Cancel buttons are compared exactly.
    QCOMPARE(env_->dialogs().entries[0].text, "File " + path + " is already exist. Overwrite this file ?");
    QCOMPARE(env_->dialogs().entries[0].type, MsgDlgType::Confirmation);
    QCOMPARE(env_->dialogs().entries[0].buttons, MsgDlgButtons(mbOK | mbCancel));

    // An OK answer lets the write replace the old contents.
    env_->dialogs().answers.append(mrOk);
    CommComponent->TStringsToText({QStringLiteral("new")}, path, true);
    QCOMPARE(readBytes(path), QByteArray("new\r\n"));
    // Without askIfExist nothing is asked.
    CommComponent->TStringsToText({}, path, false);
    QCOMPARE(readBytes(path), QByteArray());
    // Still two entries: only the two asking calls showed a dialog.
    QCOMPARE(env_->dialogs().entries.size(), 2);
}

void TestCommComponentForms::hitTest_data()
{
    QTest::addColumn<std::uint32_t>("lParam");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<int>("code");
    // With a zero client origin the point words are already client coordinates of the 300 by 200
    // form.
    const QPoint o(0, 0);
    QTest::newRow("top-left") << pointWords(2, 2) << o << 13;
    QTest::newRow("bottom") << pointWords(150, 198) << o << 15;
    QTest::newRow("right") << pointWords(296, 100) << o << 11;
    // A point well inside the form gets code 1, as the row name says.
    QTest::newRow("inside keeps the result") << pointWords(150, 100) << o << 1;
    QTest::newRow("top") << pointWords(150, 4) << o << 12;
    QTest::newRow("top-right") << pointWords(299, 0) << o << 14;
    QTest::newRow("bottom-left") << pointWords(4, 196) << o << 16;
    // The point lies on the far corner itself, one past the last pixel in each direction.
    QTest::newRow("bottom-right") << pointWords(300, 200) << o << 17;
    // The low word 0xFFFB read as a signed 16-bit value is -5, so x lies five pixels left of the
    // form, at y 100.
    QTest::newRow("negative x on a left monitor") << (0xFFFBu | (100u << 16)) << o << 10;
    // The screen point (-498, 302) minus the origin (-500, 300) gives client point (2, 2), the
    // same as the top-left row and the same code.
    QTest::newRow("client origin on the screen") << pointWords(-498, 302) << QPoint(-500, 300) << 13;
}

void TestCommComponentForms::hitTest()
{
    QFETCH(std::uint32_t, lParam);
    QFETCH(QPoint, origin);
    QFETCH(int, code);
    // The size 300 by 200 and the final 1 are the same for every row; only the point and the
    // origin vary.
    QCOMPARE(TCommComponent::ResizeBorderNoneForm(lParam, origin, 300, 200, 1), code);
}

void TestCommComponentForms::borderlessForm()
{
    // The OR adds no bit, since 0x400000 is already part of 0x00CF0080.
    std::uint32_t style = 0x00CF0080 | 0x400000; // caption, sizing frame, boxes, modal frame
    std::uint32_t exStyle = 0x00020301 | 0x10;   // the four edges, and one bit that stays
    // Both values are changed in place: style loses 0x00C00000 and 0x80, and exStyle keeps only
    // 0x10.
    TCommComponent::MakeResizableBorderNone_Params(style, exStyle);
    QCOMPARE(style, std::uint32_t(0x000F0000)); // system menu, both boxes, sizing frame
    QCOMPARE(exStyle, std::uint32_t(0x10));

    // Starts with stays-on-top so the test can see that the call drops that flag.
    QWidget form(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    CommComponent->MakeResizableBorderNone_Form(&form);
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(form.property("borderStyle").toInt(), int(bsNone));
    // A press inside the form starts no sizing; moving is up to the window manager.
    form.resize(300, 200);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The press is given in global coordinates; false means no sizing began for an interior point.
    QVERIFY(!CommComponent->ResizeBorderNoneForm(&form, form.mapToGlobal(QPoint(150, 100))));
    // Only called; no result is checked.
    CommComponent->MoveForm(&form);
}

void TestCommComponentForms::captionHiddenOnceShownAgain()
{
    using C = TCommComponent;
    // Hiding clears 0x00800000 from a sizeable form's style: 0x00CF0000 becomes 0x004F0000.
    QCOMPARE(C::HideCaptionStyle(bsSizeable, 0x00CF0000).style, std::uint32_t(0x004F0000));
    // A dialog style loses 0x00800000 and gains 0x80: 0x00C80000 becomes 0x00480080.
    QCOMPARE(C::HideCaptionStyle(bsDialog, 0x00C80000).style, std::uint32_t(0x00480080));
    // A style that already lacks that bit reports no change.
    QVERIFY(!C::HideCaptionStyle(bsSizeable, 0x004F0000).changed); // only the whole caption
    QVERIFY(!C::HideCaptionStyle(bsNone, 0x00CF0000).changed);
    QCOMPARE(C::ShowCaptionStyle(bsDialog, 0x00480080).style, std::uint32_t(0x00C80080));
    // A tool window reports a change while its style value stays the same.
    const C::CaptionChange tool = C::HideCaptionStyle(bsToolWindow, 0x00C80000);
    QVERIFY(tool.changed);
    QCOMPARE(tool.style, std::uint32_t(0x00C80000));

    // On a shown form the caption bar goes and comes back while the client area keeps its size:
    // the window itself shrinks and grows by the bar.
    QWidget form;
    form.resize(300, 200);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The second call finds the caption already hidden and leaves the style as it is.
    CommComponent->HideCaption(&form);
    CommComponent->HideCaption(&form);
    QCOMPARE(form.property("windowStyle").toUInt(), 0x004F0000u); // hidden once
    QCOMPARE(form.size(), QSize(300, 200));
    QVERIFY(form.isVisible());
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowTitleHint));
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // As with hiding, the second show changes nothing more.
    CommComponent->ShowCaption(&form);
    CommComponent->ShowCaption(&form);
    QCOMPARE(form.property("windowStyle").toUInt(), 0x00CF0000u);
    QCOMPARE(form.size(), QSize(300, 200));
    QVERIFY(form.windowFlags().testFlag(Qt::WindowTitleHint));
    QVERIFY(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

void TestCommComponentForms::panelCaptionAndMenuFont()
{
    QFrame panel;
    // The caption is a dynamic property; its size must equal a single-line measure in the panel's
    // own font.
    panel.setProperty("caption", QStringLiteral("재고 현황"));
    QCOMPARE(CommComponent->GetPanelCaptionSize(&panel),
             QFontMetrics(panel.font()).size(Qt::TextSingleLine, QStringLiteral("재고 현황")));

    // Both fonts are saved: the application font to prove it is untouched, the QMenu class font to
    // put back at the end.
    const QFont appFont = QApplication::font();
    const QFont menuFont = QApplication::font("QMenu");
    // The size is kept on CommComponent and applied as the class font for QMenu.
    CommComponent->SetMenuFontSize(17);
    QCOMPARE(CommComponent->GetMenuFontSize(), 17);
    QMenu menu;
    menu.ensurePolished(); // a widget takes its class's font when polished
    QCOMPARE(menu.font().pointSize(), 17);
    QCOMPARE(QApplication::font(), appFont); // the program's other widgets keep theirs
    // Restores the QMenu class font so menus in later tests are not affected.
    QApplication::setFont(menuFont, "QMenu");
}

void TestCommComponentForms::copyObject()
{
    QWidget form;
    auto *from = new QLineEdit(&form);
    auto *to = new QLineEdit(&form);
    from->setObjectName(QStringLiteral("edFrom"));
    to->setObjectName(QStringLiteral("edTo"));
    from->setText(QStringLiteral("가나다"));
    from->setGeometry(10, 20, 123, 24);
    QPalette palette = from->palette();
    palette.setColor(QPalette::Base, Qt::yellow);
    from->setPalette(palette);
    from->setReadOnly(true);
    from->setEchoMode(QLineEdit::Password);
    // Text, geometry, palette, read-only state and echo mode travel from source to target, while
    // the target keeps its own object name.
    CommComponent->CopyObject(from, to);
    QCOMPARE(to->text(), QStringLiteral("가나다"));
    QCOMPARE(to->geometry(), QRect(10, 20, 123, 24));
    QCOMPARE(to->palette().color(QPalette::Base), QColor(Qt::yellow));
    QVERIFY(to->isReadOnly());
    QCOMPARE(to->echoMode(), QLineEdit::Password);
    QCOMPARE(to->objectName(), QStringLiteral("edTo"));
    // A control on a form not shown yet stays shown with it: its own visibility is copied.
    QVERIFY(!to->isHidden());
}

void TestCommComponentForms::duplicateChildren()
{
    QWidget form;
    auto *panel = new QFrame(&form);
    auto *ok = new QPushButton(QStringLiteral("OK"), panel);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), panel);
    auto *grad = new TGradRoundBtn(panel);
    ok->setObjectName(QStringLiteral("Ok"));
    cancel->setObjectName(QStringLiteral("Cancel"));
    grad->setObjectName(QStringLiteral("btnFind"));
    cancel->setGeometry(90, 5, 80, 25);
    grad->setText(QStringLiteral("조회"));
    // Colour, rounding and picture are set so the copy can be checked for each of them.
    grad->SetBeginColor(0x123456);
    grad->SetRoundDegree(7);
    QPixmap picture(6, 6);
    picture.fill(Qt::red);
    grad->SetBitmap(&picture);

    try {
        // Asking to copy events throws before any child is made, as the unchanged name list shows.
        CommComponent->DuplicateChildren(panel, true);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), QStringLiteral("TCommComponent.CloneEvents: Not supported."));
    }
    QCOMPARE(childNames(panel), (QStringList{"Ok", "Cancel", "btnFind"}));

    CommComponent->DuplicateChildren(panel, false);
    // The copies are added after the originals, in the reverse of their order, each named with a
    // trailing underscore.
    QCOMPARE(childNames(panel), (QStringList{"Ok", "Cancel", "btnFind", "btnFind_", "Cancel_", "Ok_"}));
    auto *copy = panel->findChild<QPushButton *>(QStringLiteral("Cancel_"));
    QCOMPARE(copy->text(), QStringLiteral("Cancel"));
    QCOMPARE(copy->geometry(), QRect(90, 5, 80, 25));
    // The library's own button is made like the others, with its own settings.
    auto *gradCopy = panel->findChild<TGradRoundBtn *>(QStringLiteral("btnFind_"));
    QVERIFY(gradCopy);
    QCOMPARE(gradCopy->text(), QStringLiteral("조회"));
    QCOMPARE(gradCopy->BeginColor(), TColor(0x123456));
    QCOMPARE(gradCopy->RoundDegree(), 7);
    // A pixel read shows that the picture content itself reached the copy.
    QCOMPARE(gradCopy->Bitmap().toImage().pixelColor(2, 2), QColor(Qt::red));

    try {
        // A second run clashes with an existing name and throws ComponentError; the panel still
        // has six children afterwards.
        CommComponent->DuplicateChildren(panel, false);
        QFAIL("no exception");
    } catch (const ComponentError &e) {
        QCOMPARE(e.message(), QStringLiteral("A component named Ok_ already exists."));
    }
    QCOMPARE(childNames(panel).size(), 6);

    // A class with no way to make one is refused before anything is made.
    QFrame other;
    (new QPushButton(&other))->setObjectName(QStringLiteral("Ok"));
    (new QDial(&other))->setObjectName(QStringLiteral("dlVolume"));
    try {
        CommComponent->DuplicateChildren(&other, false);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), QStringLiteral("TCommComponent.DuplicateChildren: Cannot create a QDial."));
    }
    // The button before the dial was not copied either: the check covers every child before any
    // copy is made.
    QCOMPARE(childNames(&other), (QStringList{"Ok", "dlVolume"}));
}

void TestCommComponentForms::imeCodes()
{
    using C = TCommComponent;
    QCOMPARE(C::IMEMode2Code(imHanguel), 12);
    QCOMPARE(C::IMEMode2Code(imDisable), 1);
    // A mode value past the known modes gives code 0.
    QCOMPARE(C::IMEMode2Code(static_cast<TImeMode>(12)), 0);
    QCOMPARE(C::IMECode2ModeDef(0, imAlpha), imAlpha);
    // Code 0 gives the default passed in, while code 4 maps to imDontCare whatever the default.
    QCOMPARE(C::IMECode2ModeDef(4, imAlpha), imDontCare);
    QCOMPARE(C::IMEMode2Desc(imSHanguel), QStringLiteral("SHanguel"));
    // An unknown mode has an empty description.
    QCOMPARE(C::IMEMode2Desc(static_cast<TImeMode>(-1)), QString());
    // Every code from 1 to 12 survives the trip to a mode and back.
    for (int code = 1; code <= 12; ++code)
        QCOMPARE(C::IMEMode2Code(C::IMECode2ModeOrRaise(code)), code);
    try {
        // 13 is the first code past the range, and the exception message must match word for word.
        C::IMECode2ModeOrRaise(13);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), QStringLiteral("TCommComponent.IMECode2ModeOrRais: Invalid IMEMode code 13."));
    }
}

void TestCommComponentForms::imeModesOfControls()
{
    Form form;
    // An edit with no mode set yet gives imDontCare, not the default passed in.
    QCOMPARE(CommComponent->GetIMEMode(form.edit, imAlpha), imDontCare);
    CommComponent->SetIMEMode(form.edit, imHanguel, QStringLiteral("Korean"));
    // The name "*" keeps the name set before, so imeName stays Korean while the mode becomes
    // alpha.
    CommComponent->SetIMEMode(form.edit, imAlpha, QStringLiteral("*"));
    QCOMPARE(CommComponent->GetIMEMode(form.edit, imDisable), imAlpha);
    QCOMPARE(form.edit->property("imeName").toString(), QStringLiteral("Korean"));
    // Alpha mode sets the prefer-Latin input hint on the edit.
    QVERIFY(form.edit->inputMethodHints().testFlag(Qt::ImhPreferLatin));
    // A button keeps no mode.
    CommComponent->SetIMEMode(form.button, imHanguel, QStringLiteral("Korean"));
    // For a control that keeps no mode, the default passed in comes back and no property is
    // written.
    QCOMPARE(CommComponent->GetIMEMode(form.button, imClose), imClose);
    QVERIFY(!form.button->property("imeMode").isValid());

    auto *combo = new QComboBox(form.inner);
    // Reaches the combo box nested in the inner panel as well as the edit; Hanguel mode clears the
    // prefer-Latin hint again.
    CommComponent->SetIMEModeOfChildren(&form.window, imHanguel, QStringLiteral("*"));
    QCOMPARE(CommComponent->GetIMEMode(form.edit, imDisable), imHanguel);
    QCOMPARE(CommComponent->GetIMEMode(combo, imDisable), imHanguel);
    QVERIFY(!form.edit->inputMethodHints().testFlag(Qt::ImhPreferLatin));
    // The spin box's inner edit is no control of the form.
    QVERIFY(!form.spin->findChild<QLineEdit *>()->property("imeMode").isValid());
}

void TestCommComponentForms::findByComboBox()
{
    QComboBox box;
    TCommComboBoxEx codes(&box, false);
    // Fills the box with four entries, selects the one whose code is "2" and returns its index.
    QCOMPARE(CommComponent->AddFindByComboBox(&codes, QStringLiteral("2"), QString()), 2);
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    QCOMPARE(items, (QStringList{"전체", "코드", "명칭", "별칭"}));
    QCOMPARE(box.currentIndex(), 2);
    QCOMPARE(codes.GetSelectedCode(QString()), QStringLiteral("2"));
}

void TestCommComponentForms::splitKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QList<int>>("keys");
    // Two 8s, then for each part of the compound its letter followed by 37 and 39.
    const QList<int> rieulGiyeok{8, 8, 'F', 37, 39, 'R', 37, 39};
    QTest::newRow("ㄺ at the end") << QStringLiteral("가ㄺ") << 2 << rieulGiyeok;
    QTest::newRow("ㄳ before the caret") << QStringLiteral("ㄳ가") << 1 << QList<int>{8, 8, 'R', 37, 39, 'T', 37, 39};
    // With the caret at 0 the first character is examined, giving the same keys as a caret after
    // it.
    QTest::newRow("caret at the start looks at the first") << QStringLiteral("ㄺ") << 0 << rieulGiyeok;
    QTest::newRow("plain ㄱ") << QStringLiteral("가ㄱ") << 2 << QList<int>{};
    // Caret 1 in "가ㄺ" examines only 가, which is no compound, so there are no keys.
    QTest::newRow("compound after the caret") << QStringLiteral("가ㄺ") << 1 << QList<int>{};
    QTest::newRow("empty") << QString() << 0 << QList<int>{};
}

void TestCommComponentForms::splitKeys()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QList<int>, keys);
    // The static function only computes the key list; no widget is involved.
    QCOMPARE(TCommComponent::SplitBokZaUmKeys(text, caret), keys);
}

void TestCommComponentForms::splitOnAnEdit()
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    int calls = 0;
    // Every text change runs the split, including the change the split makes itself.
    connect(edit, &QLineEdit::textChanged, edit, [edit, &calls] {
        ++calls;
        CommComponent->SplitBokZaUm(edit);
    });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // One setText fires the handler; the split rewrites the text, which fires it a second time.
    edit->setText(QStringLiteral("닭ㄺ"));
    // The split's own text change called back once and returned at once.
    QCOMPARE(edit->text(), QStringLiteral("닭ㄹㄱ"));
    // The caret ends after the third character, at the end of the new text.
    QCOMPARE(edit->cursorPosition(), 3);
    QCOMPARE(calls, 2);
    QVERIFY(edit->hasFocus());
    // The flag that makes the nested call return is cleared again afterwards.
    QVERIFY(!CommComponent->BokZaUmFlag_);

    // A plain consonant is left alone, so only the one change from setText is counted.
    edit->setText(QStringLiteral("ㄱ"));
    QCOMPARE(edit->text(), QStringLiteral("ㄱ"));
    QCOMPARE(calls, 3);
}

void TestCommComponentForms::checkBoxPictures()
{
    // checked starts as a 1 by 1 pixmap and unchecked as null; after the call both are sized to
    // the style's indicator metrics, so the small pixmap is replaced.
    std::unique_ptr<QPixmap> checked = std::make_unique<QPixmap>(1, 1);
    std::unique_ptr<QPixmap> unchecked;
    CommComponent->CreateCheckboxBitmap(checked, unchecked);
    QVERIFY(checked && unchecked);
    const QStyle *style = QApplication::style();
    QCOMPARE(checked->size(),
             QSize(style->pixelMetric(QStyle::PM_IndicatorWidth), style->pixelMetric(QStyle::PM_IndicatorHeight)));
    // The two pictures differ in content, not only in address.
    QVERIFY(checked->toImage() != unchecked->toImage());
    CommComponent->FreeCheckboxBitmap(checked, unchecked);
    // Freeing resets both owners to null.
    QVERIFY(!checked && !unchecked);
}

// Creates the QApplication the widgets need and runs every test slot in declaration order.
QTEST_MAIN(TestCommComponentForms)
#include "tst_commcomponent_forms.moc"
