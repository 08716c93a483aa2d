/*
 * Qt Test suite that runs the global CommComponent helper against real widgets. It checks that
 * kindOf maps each widget class to its TCommControlKind, and that every setter changes its widget
 * without emitting the signal a form would connect to while leaving signals unblocked. It also
 * checks the list, combo, radio-group, grid, splitter and cell-drawing helpers against expected
 * values and layout strings. initTestCase starts the component through the StartUp member and
 * cleanupTestCase shuts it down, so every test between them relies on the global being live.
 * Table-driven tests pair a _data slot that fills rows with a test slot that reads them with
 * QFETCH.
 */
#include "common/DTPEx.h"
#include "common/GradRoundBtn.h"
#include "common/uCommComboBoxEx.h"
#include "common/uCommComponent.h"
#include "common/uCommControlKind.h"
#include "platform/core/Exception.h"
#include "platform/core/StartUp.h"
#include "platform/db/MemTable.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/ColorBox.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DirectoryEdit.h"
#include "platform/ui/FileNameEdit.h"
#include "platform/ui/FontComboBox.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/StringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>

// The form-control helpers and the control-kind dispatch on real widgets (offscreen).
class TestCommComponent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void kindOfEveryClass_data();
    void kindOfEveryClass();
    void settersAreEventFree_data();
    void settersAreEventFree();
    void handlersLiveAfterASetThatRaises();
    void radioSiblingsStaySilent();
    void checkListIndexOnlyWhenItChanges();
    void currencyAmountExactly();
    void pickerSetsDateOrDateTime();
    void listBoxSelection();
    void comboLookups();
    void addComboBox_data();
    void addComboBox();
    void dbGridLayoutRoundTrip();
    void dbGridLayoutTolerance_data();
    void dbGridLayoutTolerance();
    void shrinkInitialWidths();
    void columnTitlesAndVisibility();
    void stringGridLayout_data();
    void stringGridLayout();
    void clearStringGrid();
    void splitterLayout();
    void cellDrawingColours();

private:
    // Start-up sequence that startUpCommComponent registers the component with; calling shutDown
    // on it in cleanupTestCase is what resets the CommComponent global to null.
    StartUp startUp_;
};

namespace {

// One event-free setter: a widget, the set through CommComponent, what it set, the signal a
// form would connect to, and a change as the user makes it.
struct SetterCase
{
    const char *name;
    // Allocates a fresh, unparented widget; the test takes ownership through a unique_ptr, so no
    // parent may be given here.
    std::function<QWidget *()> make;
    // Calls the CommComponent setter under test, which must not emit signal.
    std::function<void(QWidget *)> set;
    // Confirms the widget now holds the value that was set, so a setter that did nothing cannot
    // pass just by staying silent.
    std::function<bool(QWidget *)> isSet;
    // SIGNAL() string for QSignalSpy; it must name a signal declared by the widget's class,
    // otherwise spy.isValid fails.
    const char *signal;
    // Simulated keyboard or mouse input that must emit signal, showing the setter left the
    // connection live.
    std::function<void(QWidget *)> userChange;
};

template <typename T>
T *as(QWidget *w)
{
    // Unchecked downcast: each case's make lambda creates exactly the type its other lambdas cast
    // to, so the cast is valid only within one SetterCase.
    return static_cast<T *>(w);
}

// Shared user change for spin boxes and the edit parts of date widgets: one Up key steps the
// focused value.
void keyUp(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Up);
}

const std::vector<SetterCase> &setterCases()
{
    // Built once on first call and shared by settersAreEventFree_data and settersAreEventFree, so
    // row index i names the same case in both slots.
    static const std::vector<SetterCase> cases = {
        {"check box", [] { return new QCheckBox(QStringLiteral("c")); },
         [](QWidget *w) { CommComponent->SetCheckedValue(as<QCheckBox>(w), true); },
         [](QWidget *w) { return as<QCheckBox>(w)->isChecked(); }, SIGNAL(toggled(bool)),
         [](QWidget *w) { QTest::keyClick(w, Qt::Key_Space); }},
        {"picker check box",
         [] {
             // The check box is shown and starts unchecked, so setting it to true is a real change
             // that isSet can observe.
             auto *p = new DateTimePicker;
             p->setShowCheckbox(true);
             p->setChecked(false);
             return p;
         },
         [](QWidget *w) { CommComponent->SetCheckedValue(as<DateTimePicker>(w), true); },
         [](QWidget *w) { return as<DateTimePicker>(w)->checked(); }, SIGNAL(changed()),
         [](QWidget *w) { QTest::mouseClick(as<DateTimePicker>(w)->checkBox(), Qt::LeftButton); }},
        {"combo box",
         [] {
             // Three items with index 0 current at start, so index 1 is a change, and the Down key
             // still has an item to move to.
             auto *c = new QComboBox;
             c->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
             return c;
         },
         [](QWidget *w) { CommComponent->SetComboIndex(as<QComboBox>(w), 1); },
         [](QWidget *w) { return as<QComboBox>(w)->currentIndex() == 1; }, SIGNAL(currentIndexChanged(int)),
         [](QWidget *w) { QTest::keyClick(w, Qt::Key_Down); }},
        {"tab set",
         [] {
             // The bar starts on tab 0 and the setter moves it to 1, so the user's click on tab
             // 0's centre is a real change that emits currentChanged.
             auto *t = new QTabBar;
             t->addTab(QStringLiteral("one"));
             t->addTab(QStringLiteral("two"));
             return t;
         },
         [](QWidget *w) { CommComponent->SetTabSetIndex(as<QTabBar>(w), 1); },
         [](QWidget *w) { return as<QTabBar>(w)->currentIndex() == 1; }, SIGNAL(currentChanged(int)),
         [](QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, as<QTabBar>(w)->tabRect(0).center()); }},
        {"check list",
         [] {
             auto *l = new CheckListBox;
             l->addCheckItem(QStringLiteral("a"));
             l->addCheckItem(QStringLiteral("b"));
             return l;
         },
         [](QWidget *w) { CommComponent->SetCheckListIndex(as<CheckListBox>(w), 1, true); },
         [](QWidget *w) { return as<CheckListBox>(w)->checked(1); }, SIGNAL(clickCheck(int)),
         [](QWidget *w) {
             // Row 0 is made current and Space toggles its mark, which is a different item from
             // index 1 that the setter checked.
             auto *l = as<CheckListBox>(w);
             l->setCurrentRow(0);
             QTest::keyClick(l->viewport(), Qt::Key_Space);
         }},
        {"radio group",
         [] {
             // The user change presses Space on the first radio button child found, a different
             // item from index 1 set here.
             auto *g = new RadioGroup;
             g->setItems({QStringLiteral("x"), QStringLiteral("y")});
             return g;
         },
         [](QWidget *w) { CommComponent->SetRadioGroupIndex(as<RadioGroup>(w), 1); },
         [](QWidget *w) { return as<RadioGroup>(w)->itemIndex() == 1; }, SIGNAL(clicked()),
         [](QWidget *w) { QTest::keyClick(w->findChildren<QRadioButton *>().at(0), Qt::Key_Space); }},
        {"page control",
         [] {
             // The pages are plain widgets; only the tab count matters, so index 1 is a change
             // from the initial page 0.
             auto *t = new QTabWidget;
             t->addTab(new QWidget, QStringLiteral("one"));
             t->addTab(new QWidget, QStringLiteral("two"));
             return t;
         },
         [](QWidget *w) { CommComponent->SetPageControlActivePageIndex(as<QTabWidget>(w), 1); },
         [](QWidget *w) { return as<QTabWidget>(w)->currentIndex() == 1; }, SIGNAL(currentChanged(int)),
         [](QWidget *w) {
             // The click goes to the widget's own tab bar at tab 0's centre, moving back from page
             // 1.
             QTabBar *bar = as<QTabWidget>(w)->tabBar();
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
         }},
        {"date edit", [] { return new DateEdit; },
         [](QWidget *w) { CommComponent->SetDateTime(as<DateEdit>(w), encodeDate(2024, 5, 1)); },
         [](QWidget *w) { return as<DateEdit>(w)->date() == encodeDate(2024, 5, 1); }, SIGNAL(changed()),
         [](QWidget *w) { keyUp(as<DateEdit>(w)->edit()); }},
        {"date edit, other name", [] { return new DateEdit; },
         [](QWidget *w) { CommComponent->SetDateEdit(as<DateEdit>(w), encodeDate(2024, 5, 1)); },
         [](QWidget *w) { return as<DateEdit>(w)->date() == encodeDate(2024, 5, 1); }, SIGNAL(changed()),
         [](QWidget *w) { keyUp(as<DateEdit>(w)->edit()); }},
        {"edit", [] { return new QLineEdit; },
         [](QWidget *w) { CommComponent->SetEditText(as<QLineEdit>(w), QStringLiteral("text")); },
         [](QWidget *w) { return as<QLineEdit>(w)->text() == QLatin1String("text"); }, SIGNAL(textChanged(QString)),
         [](QWidget *w) { QTest::keyClicks(w, QStringLiteral("x")); }},
        {"file name as edit", [] { return new FileNameEdit; },
         [](QWidget *w) { CommComponent->SetEditText(as<FileNameEdit>(w), QStringLiteral("/a.fdb")); },
         [](QWidget *w) { return as<FileNameEdit>(w)->fileName() == QLatin1String("/a.fdb"); }, SIGNAL(changed()),
         [](QWidget *w) { QTest::keyClicks(as<FileNameEdit>(w)->lineEdit(), QStringLiteral("x")); }},
        {"file name", [] { return new FileNameEdit; },
         [](QWidget *w) { CommComponent->SetFilenameEdit(as<FileNameEdit>(w), QStringLiteral("/b.fdb")); },
         [](QWidget *w) { return as<FileNameEdit>(w)->fileName() == QLatin1String("/b.fdb"); }, SIGNAL(changed()),
         [](QWidget *w) { QTest::keyClicks(as<FileNameEdit>(w)->lineEdit(), QStringLiteral("x")); }},
        {"directory", [] { return new DirectoryEdit; },
         [](QWidget *w) { CommComponent->SetDirectoryEdit(as<DirectoryEdit>(w), QStringLiteral("/data")); },
         [](QWidget *w) { return as<DirectoryEdit>(w)->text() == QLatin1String("/data"); }, SIGNAL(changed()),
         [](QWidget *w) { QTest::keyClicks(as<DirectoryEdit>(w)->lineEdit(), QStringLiteral("x")); }},
        {"memo", [] { return new QPlainTextEdit; },
         [](QWidget *w) { CommComponent->SetMemoText(as<QPlainTextEdit>(w), QStringLiteral("line")); },
         [](QWidget *w) { return as<QPlainTextEdit>(w)->toPlainText() == QLatin1String("line"); },
         SIGNAL(textChanged()), [](QWidget *w) { QTest::keyClicks(w, QStringLiteral("x")); }},
        {"flat integer spin",
         [] {
             // Range 0 to 1000 makes 150 reachable; QSpinBox's default maximum of 99 would clamp
             // it.
             auto *s = new QSpinBox;
             s->setRange(0, 1000);
             return s;
         },
         [](QWidget *w) { CommComponent->SetFlatSpinEditInteger(as<QSpinBox>(w), 150); },
         [](QWidget *w) { return as<QSpinBox>(w)->value() == 150; }, SIGNAL(valueChanged(int)), keyUp},
        {"integer spin",
         [] {
             // The range reaches -5, which lies below QSpinBox's default minimum of 0.
             auto *s = new QSpinBox;
             s->setRange(-1000, 1000);
             return s;
         },
         [](QWidget *w) { CommComponent->SetSpinEdit(as<QSpinBox>(w), -5); },
         [](QWidget *w) { return as<QSpinBox>(w)->value() == -5; }, SIGNAL(valueChanged(int)), keyUp},
        {"float spin",
         [] {
             auto *s = new QDoubleSpinBox;
             s->setRange(0, 1000);
             return s;
         },
         [](QWidget *w) { CommComponent->SetSpinEdit(as<QDoubleSpinBox>(w), 2.5); },
         [](QWidget *w) { return as<QDoubleSpinBox>(w)->value() == 2.5; }, SIGNAL(valueChanged(double)), keyUp},
        {"currency", [] { return new CurrencyEdit; },
         [](QWidget *w) { CommComponent->SetCurrencyEdit(as<CurrencyEdit>(w), Currency::fromScaled(123456)); },
         [](QWidget *w) { return as<CurrencyEdit>(w)->value() == 12.3456; }, SIGNAL(changed()),
         [](QWidget *w) { QTest::keyClicks(w, QStringLiteral("7")); }},
        {"picker", [] { return new DateTimePicker; },
         [](QWidget *w) { CommComponent->SetDateTimePicker(as<DateTimePicker>(w), encodeDate(2024, 5, 1)); },
         [](QWidget *w) { return std::trunc(as<DateTimePicker>(w)->dateTime()) == encodeDate(2024, 5, 1); },
         SIGNAL(changed()), [](QWidget *w) { keyUp(as<DateTimePicker>(w)->edit()); }},
        {"blank-capable picker", [] { return new TDateTimePickerEx; },
         [](QWidget *w) { CommComponent->SetDateTimePicker(as<TDateTimePickerEx>(w), 0); },
         [](QWidget *w) { return as<TDateTimePickerEx>(w)->IsBlank(); }, SIGNAL(changed()),
         [](QWidget *w) { keyUp(as<TDateTimePickerEx>(w)->edit()); }},
        {"font box", [] { return new FontComboBox; },
         [](QWidget *w) {
             // Selects the last font in the list, and isSet compares indexes, so the test does not
             // depend on which fonts the platform offers.
             auto *f = as<FontComboBox>(w);
             CommComponent->SetFontComboBox(f, f->itemText(f->count() - 1));
         },
         [](QWidget *w) { return as<FontComboBox>(w)->currentIndex() == as<FontComboBox>(w)->count() - 1; },
         SIGNAL(currentFontChanged(QFont)), [](QWidget *w) { QTest::keyClick(w, Qt::Key_Up); }},
        {"colour box", [] { return new ColorBox; },
         [](QWidget *w) { CommComponent->SetColorBoxColor(as<ColorBox>(w), 0x0000FF); },
         [](QWidget *w) { return as<ColorBox>(w)->selected() == 0x0000FF; }, SIGNAL(changed()),
         [](QWidget *w) { QTest::keyClick(w, Qt::Key_Down); }},
        {"colour box by name", [] { return new ColorBox; },
         [](QWidget *w) { CommComponent->SetColorBoxColor(as<ColorBox>(w), QStringLiteral("btnface"), 0); },
         [](QWidget *w) { return as<ColorBox>(w)->selected() == 0xFF00000F; }, SIGNAL(changed()),
         [](QWidget *w) { QTest::keyClick(w, Qt::Key_Up); }},
        {"splitter",
         [] {
             // Two labels give the splitter one movable handle, handle(1), between them; isSet
             // reads the first control's width.
             auto *s = new Splitter;
             s->addWidget(new QLabel(QStringLiteral("left")));
             s->addWidget(new QLabel(QStringLiteral("right")));
             return s;
         },
         [](QWidget *w) { CommComponent->SetSplitterPosition(as<Splitter>(w), 120, 0, 0, 0); },
         [](QWidget *w) { return as<Splitter>(w)->firstControl()->width() == 120; }, SIGNAL(splitterMoved(int, int)),
         [](QWidget *w) {
             // Drags handle 1 thirty pixels to the right with a press, a move and a release, as a
             // user would.
             QSplitterHandle *handle = as<Splitter>(w)->handle(1);
             const QPoint mid = handle->rect().center();
             QTest::mousePress(handle, Qt::LeftButton, {}, mid);
             QTest::mouseMove(handle, mid + QPoint(30, 0));
             QTest::mouseRelease(handle, Qt::LeftButton, {}, mid + QPoint(30, 0));
         }},
    };
    return cases;
}

// The exception of `call`, as "class: text"; "" when it raised none.
QString raised(const std::function<void()> &call)
{
    // Catches only the platform Exception type; any other exception reaches Qt Test and fails the
    // test.
    try {
        call();
    } catch (const Exception &e) {
        // The 'class: text' format lets callers compare the whole message, or split on ':' to
        // check the class alone.
        return e.className() + QStringLiteral(": ") + e.message();
    }
    // Returning an empty string is how callers tell that nothing was thrown.
    return QString();
}

std::unique_ptr<MemTable> codeNameTable()
{
    // Fields are added before createDataSet, which opens the set so cellDrawingColours can append
    // records.
    auto t = std::make_unique<MemTable>();
    t->addField(QStringLiteral("CODE"), ftString, 10);
    t->addField(QStringLiteral("NAME"), ftString, 30);
    t->createDataSet();
    return t;
}

// A grid with CODE 80 visible and NAME 200 visible.
void addCodeName(DbGrid &grid)
{
    // The field names match codeNameTable, so the columns bind to that table's fields when a grid
    // gets it as its data set.
    grid.addColumn(QStringLiteral("CODE"), QStringLiteral("Code"), 80);
    grid.addColumn(QStringLiteral("NAME"), QStringLiteral("Name"), 200);
}

} // namespace

void TestCommComponent::initTestCase()
{
    // Creates the global instance; every other test dereferences CommComponent, and a failure in
    // initTestCase stops Qt Test from running the rest.
    startUpCommComponent(startUp_);
    QVERIFY(CommComponent);
    // BokZaUmFlag_ is expected to be false right after start-up.
    QVERIFY(!CommComponent->BokZaUmFlag_);
}

void TestCommComponent::cleanupTestCase()
{
    // Checks that shutting down startUp_ resets the global to null, which ties the component's
    // lifetime to this member.
    startUp_.shutDown();
    QCOMPARE(CommComponent, nullptr);
}

void TestCommComponent::kindOfEveryClass_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("kind");
    using K = TCommControlKind;
    // kinds and names are parallel to each other and to makers in kindOfEveryClass. A row carries
    // only an index, so a new class needs an entry at the same position in all three arrays.
    // QWidget and nullptr both map to Unknown.
    const K kinds[] = {K::GradRoundBtn,   K::DateTimePickerEx,
                       K::DateTimePicker, K::DateEdit,
                       K::FileNameEdit,   K::DirectoryEdit,
                       K::CurrencyEdit,   K::ColorBox,
                       K::FontComboBox,   K::ComboBox,
                       K::CheckListBox,   K::ListBox,
                       K::StringGrid,     K::DbGrid,
                       K::Splitter,       K::RadioGroup,
                       K::PageControl,    K::TabSet,
                       K::CheckBox,       K::RadioButton,
                       K::Button,         K::Label,
                       K::Memo,           K::FloatSpinEdit,
                       K::SpinEdit,       K::Edit,
                       K::ComboBoxEx,     K::Unknown,
                       K::Unknown};
    const char *names[] = {"TGradRoundBtn",   "TDateTimePickerEx",
                           "DateTimePicker",  "DateEdit",
                           "FileNameEdit",    "DirectoryEdit",
                           "CurrencyEdit",    "ColorBox",
                           "FontComboBox",    "QComboBox",
                           "CheckListBox",    "QListWidget",
                           "StringGrid",      "DbGrid",
                           "Splitter",        "RadioGroup",
                           "QTabWidget",      "QTabBar",
                           "QCheckBox",       "QRadioButton",
                           "QPushButton",     "QLabel",
                           "QPlainTextEdit",  "QDoubleSpinBox",
                           "QSpinBox",        "QLineEdit",
                           "TCommComboBoxEx", "QWidget",
                           "nullptr"};
    // std::size(kinds) drives the loop, so names must have at least as many entries as kinds.
    for (int i = 0; i < int(std::size(kinds)); ++i)
        QTest::newRow(names[i]) << i << int(kinds[i]);
}

void TestCommComponent::kindOfEveryClass()
{
    QFETCH(int, index);
    QFETCH(int, kind);
    // TCommComboBoxEx is built around this combo; it is declared before object, so the unique_ptr
    // deletes the ex object before this combo is destroyed.
    QComboBox comboForList;
    // Each maker returns a new object; the last entry checks that kindOf gives Unknown for a null
    // pointer.
    const std::function<QObject *()> makers[] = {
        [] { return new TGradRoundBtn; },
        [] { return new TDateTimePickerEx; },
        [] { return new DateTimePicker; },
        [] { return new DateEdit; },
        [] { return new FileNameEdit; },
        [] { return new DirectoryEdit; },
        [] { return new CurrencyEdit; },
        [] { return new ColorBox; },
        [] { return new FontComboBox; },
        [] { return new QComboBox; },
        [] { return new CheckListBox; },
        [] { return new QListWidget; },
        [] { return new StringGrid; },
        [] { return new DbGrid; },
        [] { return new Splitter; },
        [] { return new RadioGroup; },
        [] { return new QTabWidget; },
        [] { return new QTabBar; },
        [] { return new QCheckBox; },
        [] { return new QRadioButton; },
        [] { return new QPushButton; },
        [] { return new QLabel; },
        [] { return new QPlainTextEdit; },
        [] { return new QDoubleSpinBox; },
        [] { return new QSpinBox; },
        [] { return new QLineEdit; },
        [&] { return new TCommComboBoxEx(&comboForList, false); },
        [] { return new QWidget; },
        [] { return nullptr; },
    };
    // The unique_ptr deletes the made object at the end of the test; for the nullptr row it holds
    // nothing.
    std::unique_ptr<QObject> object(makers[index]());
    // Both kinds are compared as int, so a mismatch prints readable numbers.
    QCOMPARE(int(kindOf(object.get())), kind);
}

void TestCommComponent::settersAreEventFree_data()
{
    QTest::addColumn<int>("index");
    // Rows are named after SetterCase::name, so a failure reports which widget broke.
    for (int i = 0; i < int(setterCases().size()); ++i)
        QTest::newRow(setterCases()[size_t(i)].name) << i;
}

void TestCommComponent::settersAreEventFree()
{
    QFETCH(int, index);
    const SetterCase &c = setterCases()[size_t(index)];
    // The widget is shown, exposed, activated and later focused so that QTest key and mouse events
    // reach it as user input.
    std::unique_ptr<QWidget> widget(c.make());
    widget->resize(300, 120);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    widget->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(widget.get()));
    // isValid fails if signal is not declared by the widget's class, which catches a typo in the
    // SIGNAL() string.
    QSignalSpy spy(widget.get(), c.signal);
    QVERIFY(spy.isValid());

    c.set(widget.get());
    QVERIFY(c.isSet(widget.get()));
    // Not one emission is allowed while the setter runs.
    QCOMPARE(spy.count(), 0);
    // If a setter blocks signals it must restore them; otherwise the user input below would be
    // lost.
    QVERIFY(!widget->signalsBlocked());

    // The handler still hears the user.
    widget->setFocus(Qt::TabFocusReason);
    c.userChange(widget.get());
    // At least one emission is required; the exact count is not fixed across widget kinds.
    QVERIFY(spy.count() >= 1);
}

void TestCommComponent::handlersLiveAfterASetThatRaises()
{
    // A plain picker without a check box refuses the date 0.
    DateTimePicker picker;
    // Starts from a valid date, so the refused set leaves a known value and the later Up key has
    // something to step.
    picker.setDateTime(encodeDate(2024, 5, 1));
    QSignalSpy spy(&picker, &DateTimePicker::changed);
    // Only the class name before ':' is compared, so the message text is free to change.
    QCOMPARE(raised([&] { CommComponent->SetDateTimePicker(&picker, 0); }).section(QLatin1Char(':'), 0, 0),
             QStringLiteral("EDateTimeError"));
    // The setter must not leave signals blocked when it throws; otherwise the Up key below would
    // emit nothing.
    QVERIFY(!picker.signalsBlocked());
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QTest::keyClick(picker.edit(), Qt::Key_Up);
    // Exactly one changed for a single key press shows the handler is live again.
    QCOMPARE(spy.count(), 1);
}

void TestCommComponent::radioSiblingsStaySilent()
{
    // Sharing a parent puts a and b in one auto-exclusive group, so checking b unchecks a.
    QWidget parent;
    auto *a = new QRadioButton(QStringLiteral("a"), &parent);
    auto *b = new QRadioButton(QStringLiteral("b"), &parent);
    a->setChecked(true);
    QSignalSpy spyA(a, &QRadioButton::toggled);
    QSignalSpy spyB(b, &QRadioButton::toggled);
    // Both toggles, b turning on and a turning off, must be silent, so the setter has to keep the
    // sibling quiet as well as the button it sets.
    CommComponent->SetCheckedValue(b, true);
    QVERIFY(b->isChecked());
    QVERIFY(!a->isChecked());
    QCOMPARE(spyA.count() + spyB.count(), 0);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // A real click on a toggles both buttons, one emission each, showing that neither stayed
    // blocked.
    QTest::mouseClick(a, Qt::LeftButton);
    QCOMPARE(spyA.count(), 1);
    QCOMPARE(spyB.count(), 1);
}

void TestCommComponent::checkListIndexOnlyWhenItChanges()
{
    CheckListBox box;
    box.addCheckItem(QStringLiteral("a"), true);
    QSignalSpy changed(&box, &QListWidget::itemChanged);
    // Equal mark, index == count: nothing, so not even a model change.
    CommComponent->SetCheckListIndex(&box, 0, true);
    // Index 1 equals the count of this one-item list and is ignored rather than raising; -1 is
    // ignored the same way.
    CommComponent->SetCheckListIndex(&box, 1, true);
    CommComponent->SetCheckListIndex(&box, -1, false);
    QVERIFY(box.checked(0));
    // A real change of the mark is applied, yet the final count of 0 shows it emitted no
    // itemChanged either.
    CommComponent->SetCheckListIndex(&box, 0, false);
    QVERIFY(!box.checked(0));
    QCOMPARE(changed.count(), 0);
}

void TestCommComponent::currencyAmountExactly()
{
    CurrencyEdit edit;
    // The scaled integer carries four implied decimals: 123456 gives 12.3456 and -1 gives -0.0001,
    // compared exactly as doubles.
    CommComponent->SetCurrencyEdit(&edit, Currency::fromScaled(123456));
    QCOMPARE(edit.value(), 12.3456);
    CommComponent->SetCurrencyEdit(&edit, Currency::fromScaled(-1));
    QCOMPARE(edit.value(), -0.0001);
}

void TestCommComponent::pickerSetsDateOrDateTime()
{
    DateTimePicker plain;
    plain.setDateTime(encodeDateTime(2024, 5, 1, 9, 30, 0, 0));
    // For a plain picker only the date part is taken: the result is day 2 with the old 09:30 time,
    // not 15:00.
    CommComponent->SetDateTimePicker(&plain, encodeDateTime(2024, 5, 2, 15, 0, 0, 0));
    QCOMPARE(plain.dateTime(), encodeDateTime(2024, 5, 2, 9, 30, 0, 0));

    TDateTimePickerEx ex;
    ex.setDateTime(encodeDateTime(2024, 5, 1, 9, 30, 0, 0));
    // The blank-capable picker takes the full date and time.
    CommComponent->SetDateTimePicker(&ex, encodeDateTime(2024, 5, 2, 15, 0, 0, 0));
    QCOMPARE(ex.dateTime(), encodeDateTime(2024, 5, 2, 15, 0, 0, 0));
    // In this pattern 'mm' is the month and 'nn' the minutes, giving 20240502150000 for 2 May 2024
    // at 15:00:00.
    QCOMPARE(CommComponent->GetDateTimePicker(&ex, QStringLiteral("yyyymmddhhnnss")), QStringLiteral("20240502150000"));
}

void TestCommComponent::listBoxSelection()
{
    QListWidget list;
    // 'Busan' and 'busan' differ only in case, so the case-insensitive search below must pick the
    // first, index 1.
    list.addItems({QStringLiteral("Seoul"), QStringLiteral("Busan"), QStringLiteral("busan")});
    // With no selection, the string getter raises EListError naming index -1.
    QCOMPARE(raised([&] { CommComponent->GetSelectedStringListBox(&list); }),
             QStringLiteral("EListError: List index out of bounds (-1)"));
    CommComponent->SetSelectListBox(&list, 1);
    QCOMPARE(CommComponent->GetSelectedIndexListBox(&list), 1);
    QCOMPARE(CommComponent->GetSelectedStringListBox(&list), QStringLiteral("Busan"));
    // Index -1 clears the selection entirely instead of raising.
    CommComponent->SetSelectListBox(&list, -1);
    QCOMPARE(CommComponent->GetSelectedIndexListBox(&list), -1);
    QVERIFY(list.selectedItems().isEmpty());

    // The list's own search: case-insensitive, first match; the default when the text is not there.
    CommComponent->SetSelectListBox(&list, QStringLiteral("BUSAN"), QString());
    QCOMPARE(CommComponent->GetSelectedIndexListBox(&list), 1);
    // 'Daegu' is absent, so the default 'seoul' is looked up instead and matches 'Seoul' at index
    // 0.
    CommComponent->SetSelectListBox(&list, QStringLiteral("Daegu"), QStringLiteral("seoul"));
    QCOMPARE(CommComponent->GetSelectedIndexListBox(&list), 0);
    // Neither the empty text nor the absent default matches, so the selection ends at -1.
    CommComponent->SetSelectListBox(&list, QString(), QStringLiteral("Daegu"));
    QCOMPARE(CommComponent->GetSelectedIndexListBox(&list), -1);
    // Index 3 equals the count and raises, unlike SetCheckListIndex, which ignores such an index.
    QCOMPARE(raised([&] { CommComponent->SetSelectListBox(&list, 3); }),
             QStringLiteral("EListError: List index out of bounds (3)"));
}

void TestCommComponent::comboLookups()
{
    QComboBox combo;
    // Item data is 10, 20, 30 and none for the fourth item; 'Cash' and 'cash' show that name
    // lookup is case-insensitive and takes the first match.
    combo.addItem(QStringLiteral("Cash"), 10);
    combo.addItem(QStringLiteral("Card"), 20);
    combo.addItem(QStringLiteral("cash"), 30);
    combo.addItem(QStringLiteral("현금"));
    QCOMPARE(CommComponent->GetComboIndexByName(&combo, QStringLiteral("CASH"), -1), 0);
    QCOMPARE(CommComponent->GetComboIndexByName(&combo, QStringLiteral("현금"), -1), 3);
    QCOMPARE(CommComponent->GetComboIndexByName(&combo, QStringLiteral("Gold"), -7), -7);
    QCOMPARE(CommComponent->GetComboIndexByObjectValue(&combo, 20, -1), 1);
    // Value 0 finds the item that has no data, index 3, so missing item data counts as 0 here.
    QCOMPARE(CommComponent->GetComboIndexByObjectValue(&combo, 0, -1), 3);
    QCOMPARE(CommComponent->GetComboObjectValueByIndex(&combo, 2, -1), 30);
    // Index 4 is past the last item and yields the default -1.
    QCOMPARE(CommComponent->GetComboObjectValueByIndex(&combo, 4, -1), -1);
    // Name lookup is case-insensitive here as well and returns the item's data, 20 for 'Card'.
    QCOMPARE(CommComponent->GetComboObjectValueByName(&combo, QStringLiteral("card"), -1), 20);

    RadioGroup group;
    group.setItems({QStringLiteral("One"), QStringLiteral("Two")});
    QCOMPARE(CommComponent->GetRadioGroupIndexByName(&group, QStringLiteral("TWO"), -1), 1);
    // Before setItemIndex the group has nothing selected, so the default text comes back.
    QCOMPARE(CommComponent->GetSelectedRadioGroupText(&group, QStringLiteral("none")), QStringLiteral("none"));
    group.setItemIndex(0);
    QCOMPARE(CommComponent->GetSelectedRadioGroupText(&group, QStringLiteral("none")), QStringLiteral("One"));
}

void TestCommComponent::addComboBox_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("byValue");
    QTest::addColumn<int>("byIndex");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("result");
    const QStringList aba{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("a")};
    // 'A' matches items 0 and 2 ('a') case-insensitively; the later one is selected and returned.
    QTest::newRow("last match wins") << aba << "A" << -1 << 2 << 2;
    // With no match, item 0 is still selected but -1 is returned, so the result and currentIndex
    // differ.
    QTest::newRow("no match: item 0, result -1") << aba << "Z" << -1 << 0 << -1;
    QTest::newRow("empty value never matches") << aba << "" << -1 << 0 << -1;
    QTest::newRow("index in range") << aba << "" << 1 << 1 << 1;
    // Index 5 is past the end, so the combo falls back to item 0, and 0 is returned.
    QTest::newRow("index past the end") << aba << "" << 5 << 0 << 0;
    // An empty list leaves the combo empty, with current index -1.
    QTest::newRow("empty array") << QStringList() << "A" << -1 << -1 << -1;
}

void TestCommComponent::addComboBox()
{
    QFETCH(QStringList, items);
    QFETCH(QString, byValue);
    QFETCH(int, byIndex);
    QFETCH(int, selected);
    QFETCH(int, result);
    QComboBox combo;
    // The 'old' item must be replaced, not kept: the count afterwards equals items.size(), and the
    // spy shows the refill emitted no currentIndexChanged.
    combo.addItem(QStringLiteral("old"));
    QSignalSpy spy(&combo, &QComboBox::currentIndexChanged);
    // A byIndex of -1 in a row selects the value overload; otherwise the index overload is called
    // and byValue is unused.
    const int got = byIndex >= 0 ? CommComponent->AddComboBox(&combo, items, byIndex)
                                 : CommComponent->AddComboBox(&combo, items, byValue);
    QCOMPARE(got, result);
    QCOMPARE(combo.currentIndex(), selected);
    QCOMPARE(combo.count(), items.size());
    QCOMPARE(spy.count(), 0);

    // Pairs show their values; a key match comes before a value match of the same pair.
    const TCommStringPairArray pairs{{QStringLiteral("k1"), QStringLiteral("One")},
                                     {QStringLiteral("k2"), QStringLiteral("Two")}};
    // The third argument matches key k2 case-insensitively, so index 1 is chosen even though the
    // fourth argument, 'One', is the value of pair 0.
    QCOMPARE(CommComponent->AddComboBox(&combo, pairs, QStringLiteral("K2"), QStringLiteral("One")), 1);
    QCOMPARE(combo.itemText(1), QStringLiteral("Two"));
}

void TestCommComponent::dbGridLayoutRoundTrip()
{
    DbGrid grid;
    addCodeName(grid);
    grid.setColumnVisible(1, false);
    const QString form = CommComponent->GetDBGridFormString(&grid, true);
    // The layout is one 'field,width,visible|' record per column, with visibility written as 1 or
    // 0 and a trailing '|' after the last record.
    QCOMPARE(form, QStringLiteral("CODE,80,1|NAME,200,0|"));
    // Without visibility the third part is left empty, but its comma stays.
    QCOMPARE(CommComponent->GetDBGridFormString(&grid, false), QStringLiteral("CODE,80,|NAME,200,|"));

    DbGrid other;
    addCodeName(other);
    // A width of 33 differs from the saved 80, so the restore is observable.
    other.setColumnWidth(0, 33);
    // The unknown GONE record is skipped without error; the last argument, false, leaves shrinking
    // off.
    CommComponent->SetDBGridFormString(&other, form + QStringLiteral("GONE,10,1|"), true, false);
    QCOMPARE(other.column(0).width, 80);
    QVERIFY(other.column(0).visible);
    QCOMPARE(other.column(1).width, 200);
    QVERIFY(!other.column(1).visible);
    // Reading the restored grid gives back exactly the saved string, so Get and Set round-trip.
    QCOMPARE(CommComponent->GetDBGridFormString(&other, true), form);

    DbGrid empty;
    // A grid with no columns yields an empty string.
    QCOMPARE(CommComponent->GetDBGridFormString(&empty, true), QString());
}

void TestCommComponent::dbGridLayoutTolerance_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("useVisible");
    QTest::addColumn<int>("codeWidth");
    QTest::addColumn<bool>("codeVisible");
    QTest::addColumn<int>("blankWidth");
    // An unparsable width keeps the existing 80, but the '1' still makes CODE visible.
    QTest::newRow("width not a number, visible") << "CODE,abc,1|" << true << 80 << true << 50;
    // 'x' is not '1', and CODE stays hidden while the width 90 is applied.
    QTest::newRow("visibility not 0 or 1") << "CODE,90,x|" << true << 90 << false << 50;
    // With useVisible false the '1' is ignored and CODE stays hidden, while the width 90 still
    // applies.
    QTest::newRow("visibility off") << "CODE,90,1|" << false << 90 << false << 50;
    // A width of 0 is accepted; an empty visibility part leaves CODE hidden.
    QTest::newRow("width 0 allowed") << "CODE,0,|" << true << 0 << false << 50;
    // A negative width is ignored and 80 stays.
    QTest::newRow("negative ignored") << "CODE,-5,|" << true << 80 << false << 50;
    // A record with an empty name matches the second column, whose field name is empty, and sets
    // its width to 120.
    QTest::newRow("empty name: column without field") << ",120,|" << true << 80 << false << 120;
    // Empty records between separators, and a record holding only a name, change nothing.
    QTest::newRow("empty records") << "||CODE|" << true << 80 << false << 50;
}

void TestCommComponent::dbGridLayoutTolerance()
{
    QFETCH(QString, form);
    QFETCH(bool, useVisible);
    QFETCH(int, codeWidth);
    QFETCH(bool, codeVisible);
    QFETCH(int, blankWidth);
    DbGrid grid;
    grid.addColumn(QStringLiteral("CODE"), QStringLiteral("Code"), 80);
    // The second column has no field name; CODE starts hidden, so a row can only show visibility
    // by turning it on.
    grid.addColumn(QString(), QStringLiteral("Calculated"), 50);
    grid.setColumnVisible(0, false);
    CommComponent->SetDBGridFormString(&grid, form, useVisible, false);
    QCOMPARE(grid.column(0).width, codeWidth);
    QCOMPARE(grid.column(0).visible, codeVisible);
    QCOMPARE(grid.column(1).width, blankWidth);
}

void TestCommComponent::shrinkInitialWidths()
{
    DbGrid grid;
    grid.addColumn(QStringLiteral("A"), QStringLiteral("A"), 350);
    grid.addColumn(QStringLiteral("B"), QStringLiteral("B"), 150);
    // With shrinking on and a non-empty string, column A keeps its 350 and the record sets B to
    // 160.
    CommComponent->SetDBGridFormString(&grid, QStringLiteral("B,160,|"), true, true);
    QCOMPARE(grid.column(0).width, 350);
    // An empty string with shrinking on cuts A from 350 to 200, while B keeps the 160 from the
    // previous call.
    CommComponent->SetDBGridFormString(&grid, QString(), true, true);
    QCOMPARE(grid.column(0).width, 200);
    QCOMPARE(grid.column(1).width, 160);
}

void TestCommComponent::columnTitlesAndVisibility()
{
    DbGrid grid;
    // Two columns bound to the same field QTY make the difference between renaming the first match
    // and renaming all matches visible.
    grid.addColumn(QStringLiteral("QTY"), QStringLiteral("first"), 60);
    grid.addColumn(QStringLiteral("QTY"), QStringLiteral("second"), 60);
    // The field match is case-insensitive and, with false, renames only the first matching column.
    CommComponent->SetGridColumnTitle(&grid, QStringLiteral("qty"), QStringLiteral("Stock"), false);
    QCOMPARE(grid.column(0).title, QStringLiteral("Stock"));
    QCOMPARE(grid.column(1).title, QStringLiteral("second"));
    // With true, every column of the field is renamed.
    CommComponent->SetGridColumnTitle(&grid, QStringLiteral("QTY"), QStringLiteral("All"), true);
    QCOMPARE(grid.column(1).title, QStringLiteral("All"));
    // A static call; unlike the title setter, it hides only the first QTY column.
    TCommComponent::SetDBGridFieldVisible(&grid, QStringLiteral("QTY"), false);
    QVERIFY(!grid.column(0).visible);
    QVERIFY(grid.column(1).visible);
    // Returns the first matching column, case-insensitively, and -1 for a field no column has.
    QCOMPARE(CommComponent->GetIndexOfFieldName(&grid, QStringLiteral("qty")), 0);
    QCOMPARE(CommComponent->GetIndexOfFieldName(&grid, QStringLiteral("NAME")), -1);
}

void TestCommComponent::stringGridLayout_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QList<int>>("widths");
    // Fewer widths than columns leave the rest at 64, the width they had before the call.
    QTest::newRow("two of three") << "50|60|" << QList<int>{50, 60, 64};
    // -3 is skipped but still uses its position, so column 1 keeps 64 and column 2 takes 70; the
    // fourth width has no column and is ignored.
    QTest::newRow("negative skipped, surplus ignored") << "50|-3|70|80|" << QList<int>{50, 64, 70};
    QTest::newRow("empty") << "" << QList<int>{64, 64, 64};
}

void TestCommComponent::stringGridLayout()
{
    QFETCH(QString, form);
    QFETCH(QList<int>, widths);
    StringGrid grid;
    // Three columns, set against forms that hold two, four and zero widths.
    grid.setColumnCount(3);
    CommComponent->SetStringGridFormString(&grid, form);
    QList<int> got;
    for (int c = 0; c < grid.columnCount(); ++c)
        got << grid.columnWidth(c);
    QCOMPARE(got, widths);
    // The expected string is rebuilt as 'w|' per column, so Get must write every column, including
    // those left untouched.
    QString text;
    for (int w : widths)
        text += QString::number(w) + QLatin1Char('|');
    QCOMPARE(CommComponent->GetStringGridFormString(&grid), text);
}

void TestCommComponent::clearStringGrid()
{
    StringGrid grid;
    // Fills every cell the grid has at its default size.
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            grid.setCell(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
    CommComponent->ClearStringGrid(&grid);
    // Clearing drops all rows and also resets the fixed-row count.
    QCOMPARE(grid.rowCount(), 0);
    QCOMPARE(grid.fixedRows(), 0);
    // Rows that come back are empty, the fixed ones too.
    grid.setRowCount(5);
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            QCOMPARE(grid.cell(c, r), QString());
}

void TestCommComponent::splitterLayout()
{
    Splitter none;
    // A splitter with no child widgets reports four zeros.
    QCOMPARE(CommComponent->GetSplitterPosition(&none), QStringLiteral("0;0;0;0"));

    Splitter splitter;
    // A handle of 4 and a total width of 304 leave 300 for the panes, so 200 plus 100 fills it
    // once the second pane exists.
    splitter.setHandleWidth(4);
    splitter.addWidget(new QLabel(QStringLiteral("left")));
    splitter.resize(304, 100);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter));
    // Only a first control: it takes both sizes.
    CommComponent->SetSplitterPosition(&splitter, 50, 10, 70, 80);
    // Lets pending layout events run before the positions are read back.
    QCoreApplication::processEvents();
    QCOMPARE(CommComponent->GetSplitterPosition(&splitter), QStringLiteral("50;10;0;0"));
    splitter.addWidget(new QLabel(QStringLiteral("right")));
    // The read-back follows the real geometry rather than the requested 999s: the first pane is
    // 200 and the other values read as 100.
    CommComponent->SetSplitterPosition(&splitter, 200, 999, 50, 999);
    QCOMPARE(CommComponent->GetSplitterPosition(&splitter), QStringLiteral("200;100;100;100"));
}

void TestCommComponent::cellDrawingColours()
{
    auto table = codeNameTable();
    // Three records with only CODE filled; each append is committed by post.
    for (const char *code : {"A", "B", "C"}) {
        table->append();
        table->fieldByName(QStringLiteral("CODE"))->setAsString(QString::fromLatin1(code));
        table->post();
    }
    // Returns to the first record, so row 0 is current when the grid binds.
    table->first();
    DbGrid grid;
    addCodeName(grid);
    // Row selection with the selection always shown; the handler below colours only rows 1 and 2,
    // not the current row 0.
    grid.setOptions(grid.options() | DbGrid::RowSelect | DbGrid::AlwaysShowSelection);
    grid.setDataSet(table.get());
    grid.resize(400, 200);
    // Runs for each painted cell; row 1 gets plain colours, and row 2 gets colours plus a bold
    // font style.
    grid.setOnDrawColumnCell([&](const DbGridCell &cell) {
        if (cell.row == 1)
            CommComponent->DBGridDrawColumnCell(&grid, cell, 0xFF80FF, 0x000000); // BGR
        else if (cell.row == 2)
            CommComponent->DBGridDrawColumnCellStyle(&grid, cell, 0x0000FF, 0xFFFFFF, fsBold);
    });
    // grab paints the grid into a pixmap, which runs the draw handler, and the image is sampled
    // afterwards.
    const QImage image = grid.grab().toImage();
    const auto backgroundAt = [&](int row) {
        // Maps the NAME cell from viewport to grid coordinates and samples 3 pixels inside its
        // top-right corner, off the cell border.
        const QRect r = grid.visualRect(grid.model()->index(row, 1)).translated(grid.viewport()->pos());
        return image.pixelColor(r.topRight() + QPoint(-3, 3));
    };
    // Colours are passed as 0xBBGGRR: 0xFF80FF reads back as red 255, green 128, blue 255, and
    // 0x0000FF as pure red.
    QCOMPARE(backgroundAt(1), QColor(255, 128, 255));
    QCOMPARE(backgroundAt(2), QColor(255, 0, 0));
}

// QTEST_MAIN creates the application object the widget tests need and runs the private slots in
// declaration order.
QTEST_MAIN(TestCommComponent)
#include "tst_commcomponent.moc"
