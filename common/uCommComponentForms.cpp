// The second half of TCommComponent: focus and entry colours, typing limits, text files,
// borderless forms and captions, the menu font, copying and duplicating controls, input-method
// modes, the find-by combo box, the Hangul compound-consonant split and check-box pictures.
#include "common/uCommComponent.h"

#include "common/DTPEx.h"
#include "common/uCommComboBoxEx.h"
#include "common/uCommControlKind.h"
#include "common/uCommLogger.h"
#include "common/uCommSystem.h"
#include "common/uCommUtils.h"
#include "platform/core/Exception.h"
#include "platform/core/LineReader.h"
#include "platform/core/MulDiv.h"
#include "platform/core/Strings.h"
#include "platform/core/TextCodec.h"
#include "platform/core/WholeFileWriter.h"
#include "platform/db/Field.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/ColorBox.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/DirectoryEdit.h"
#include "platform/ui/FileNameEdit.h"
#include "platform/ui/FontComboBox.h"
#include "platform/ui/InputLength.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/StringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <map>

namespace {

// ---- walking a form's controls ----------------------------------------------------------

// The widgets a walk visits right under `parent`, in creation order. A control (a widget with a
// kind of its own) is a leaf: the line edit inside a spin box, combo box or composite edit is
// part of it, not a control of the form. Only the pages of a tab widget and the panes of a
// splitter hold the form's own controls.
QList<QWidget *> childControls(QWidget *parent)
{
    QList<QWidget *> children;
    if (auto *tabs = qobject_cast<QTabWidget *>(parent)) {
        for (int i = 0; i < tabs->count(); ++i)
            children.append(tabs->widget(i));
    } else if (auto *splitter = qobject_cast<QSplitter *>(parent)) {
        for (int i = 0; i < splitter->count(); ++i)
            children.append(splitter->widget(i));
    } else if (kindOf(parent) == TCommControlKind::Unknown) {
        children = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    }
    return children;
}

bool isPlainLineEdit(const QObject *o)
{
    return o && kindOf(o) == TCommControlKind::Edit;
}

bool isPlainComboBox(const QObject *o)
{
    return o && kindOf(o) == TCommControlKind::ComboBox;
}

// The controls whose input-method mode the helpers keep.
bool hasImeMode(const QObject *o)
{
    switch (kindOf(o)) {
    case TCommControlKind::Edit:
    case TCommControlKind::CurrencyEdit:
    case TCommControlKind::DateEdit:
    case TCommControlKind::ComboBox:
    case TCommControlKind::DbGrid:
        return true;
    default:
        return false;
    }
}

// ---- input-method modes -------------------------------------------------------------------

// Codes are the position in this table plus 1.
struct ImeRow
{
    TImeMode mode;
    const char *desc;
};
constexpr ImeRow kImeModes[] = {
    {imDisable, "Disable"}, {imClose, "Close"},     {imOpen, "Open"},         {imDontCare, "DontCare"},
    {imSAlpha, "SAlpha"},   {imAlpha, "Alpha"},     {imHira, "Hira"},         {imSKata, "SKata"},
    {imKata, "Kata"},       {imChinese, "Chinese"}, {imSHanguel, "SHanguel"}, {imHanguel, "Hanguel"},
};

const char *const kImeModeProperty = "imeMode";
const char *const kImeNameProperty = "imeName";

// ---- Hangul compound final consonants ------------------------------------------------------

struct CompoundJamo
{
    char16_t compound;
    char16_t first;
    char16_t second;
};
constexpr CompoundJamo kCompounds[] = {
    {u'ㄳ', u'ㄱ', u'ㅅ'}, {u'ㄵ', u'ㄴ', u'ㅈ'}, {u'ㄶ', u'ㄴ', u'ㅎ'}, {u'ㄺ', u'ㄹ', u'ㄱ'},
    {u'ㄻ', u'ㄹ', u'ㅁ'}, {u'ㄼ', u'ㄹ', u'ㅂ'}, {u'ㄽ', u'ㄹ', u'ㅅ'}, {u'ㄾ', u'ㄹ', u'ㅌ'},
    {u'ㄿ', u'ㄹ', u'ㅍ'}, {u'ㅀ', u'ㄹ', u'ㅎ'}, {u'ㅄ', u'ㅂ', u'ㅅ'},
};

// Keys of the single consonants on the Korean two-set layout, as virtual-key letters.
struct JamoKey
{
    char16_t jamo;
    char key;
};
constexpr JamoKey kJamoKeys[] = {
    {u'ㄱ', 'R'}, {u'ㄴ', 'S'}, {u'ㄹ', 'F'}, {u'ㅁ', 'A'}, {u'ㅂ', 'Q'},
    {u'ㅅ', 'T'}, {u'ㅈ', 'W'}, {u'ㅌ', 'X'}, {u'ㅍ', 'V'}, {u'ㅎ', 'G'},
};

constexpr int kVkBack = 8;
constexpr int kVkLeft = 37;
constexpr int kVkRight = 39;

// The compound consonant the split looks at: the character before the caret (the first one
// when the caret stands at the start); null when it is none.
const CompoundJamo *compoundAt(const QString &text, int caret, qsizetype &position)
{
    if (text.isEmpty())
        return nullptr;
    position = std::clamp<qsizetype>(caret - 1, 0, text.size() - 1);
    for (const CompoundJamo &c : kCompounds)
        if (text[position] == QChar(c.compound))
            return &c;
    return nullptr;
}

// Sets BokZaUmFlag_ for the split and clears it on the way out, also when focusing raises.
class FlagGuard
{
public:
    explicit FlagGuard(bool &flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &flag_;
};

// ---- window styles and hit-test codes ---------------------------------------------------

constexpr std::uint32_t WS_CAPTION = 0xC00000;
constexpr std::uint32_t WS_DLGFRAME = 0x400000;
constexpr std::uint32_t WS_THICKFRAME = 0x40000;
constexpr std::uint32_t WS_SYSMENU = 0x80000;
constexpr std::uint32_t WS_MAXIMIZEBOX = 0x10000;
constexpr std::uint32_t WS_MINIMIZEBOX = 0x20000;
constexpr std::uint32_t DS_MODALFRAME = 0x80;
constexpr std::uint32_t WS_EX_DLGMODALFRAME = 0x1;
constexpr std::uint32_t WS_EX_WINDOWEDGE = 0x100;
constexpr std::uint32_t WS_EX_CLIENTEDGE = 0x200;
constexpr std::uint32_t WS_EX_STATICEDGE = 0x20000;
// A sizeable form's style when it carries none of its own: caption, system menu, sizing frame,
// minimise and maximise boxes.
constexpr std::uint32_t kDefaultWindowStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

enum HitCode : int {
    HTLEFT = 10,
    HTRIGHT = 11,
    HTTOP = 12,
    HTTOPLEFT = 13,
    HTTOPRIGHT = 14,
    HTBOTTOM = 15,
    HTBOTTOMLEFT = 16,
    HTBOTTOMRIGHT = 17,
};
constexpr int kSizingBorder = 4;

Qt::Edges edgesOf(int hitCode)
{
    switch (hitCode) {
    case HTLEFT:
        return Qt::LeftEdge;
    case HTRIGHT:
        return Qt::RightEdge;
    case HTTOP:
        return Qt::TopEdge;
    case HTTOPLEFT:
        return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT:
        return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOM:
        return Qt::BottomEdge;
    case HTBOTTOMLEFT:
        return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return {};
    }
}

const char *const kBorderStyleProperty = "borderStyle";
const char *const kWindowStyleProperty = "windowStyle";

TFormBorderStyle borderStyleOf(const QWidget *form)
{
    const QVariant v = form->property(kBorderStyleProperty);
    return v.isValid() ? static_cast<TFormBorderStyle>(v.toInt()) : bsSizeable;
}

std::uint32_t windowStyleOf(const QWidget *form)
{
    const QVariant v = form->property(kWindowStyleProperty);
    return v.isValid() ? v.toUInt() : kDefaultWindowStyle;
}

// New window flags take effect only on a hidden window: a shown one is shown again.
void setWindowFlagsKeepingShown(QWidget *form, Qt::WindowFlags flags)
{
    if (form->windowFlags() == flags)
        return;
    const bool shown = form->isVisible();
    form->setWindowFlags(flags);
    if (shown)
        form->show();
}

// The caption bar as the window flags show it, after a caption change of the style word. The
// title-bar buttons live in the caption, so they go with it and come back as the style word has
// them (Qt would put a title bar back for any of them). The form's client area keeps its size:
// the window's outer height shrinks or grows by the caption bar the window manager draws.
void applyCaption(QWidget *form, const TCommComponent::CaptionChange &change)
{
    form->setProperty(kWindowStyleProperty, change.style);
    const bool caption = (change.style & WS_CAPTION) == WS_CAPTION;
    const bool menu = caption && (change.style & WS_SYSMENU);
    Qt::WindowFlags flags = form->windowFlags() | Qt::CustomizeWindowHint;
    flags.setFlag(Qt::WindowTitleHint, caption);
    flags.setFlag(Qt::WindowSystemMenuHint, menu);
    flags.setFlag(Qt::WindowCloseButtonHint, menu);
    flags.setFlag(Qt::WindowMinimizeButtonHint, menu && (change.style & WS_MINIMIZEBOX));
    flags.setFlag(Qt::WindowMaximizeButtonHint, menu && (change.style & WS_MAXIMIZEBOX));
    flags.setFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlagsKeepingShown(form, flags);
}

// ---- copying -----------------------------------------------------------------------------

// The kinds of property a copy takes: integers up to 32 bits, Booleans, enumerations and flags,
// characters, floating point, text, object references, pictures, and colour, palette, font and
// geometry values.
bool isCopiedType(const QMetaProperty &property)
{
    if (property.isEnumType())
        return true;
    const QMetaType type = property.metaType();
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QChar:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QColor:
    case QMetaType::QPalette:
    case QMetaType::QFont:
    case QMetaType::QRect:
    case QMetaType::QSize:
    case QMetaType::QPoint:
    case QMetaType::QPixmap: // a picture property takes a copy, as its setter would
        return true;
    default:
        return type.flags().testFlag(QMetaType::PointerToQObject);
    }
}

// A widget's own visibility and enabled state, as it was set: not what its parents make of them
// (a control on a hidden form is not visible, yet stays shown).
QVariant ownValue(const QObject *object, const QMetaProperty &property)
{
    if (const auto *widget = qobject_cast<const QWidget *>(object)) {
        if (qstrcmp(property.name(), "visible") == 0)
            return !widget->isHidden();
        if (qstrcmp(property.name(), "enabled") == 0)
            return !widget->testAttribute(Qt::WA_Disabled);
    }
    return property.read(object);
}

// Standard Qt widgets have no invokable constructors: the Qt and platform classes a duplicate
// can be made of. The library's own controls declare an invokable constructor instead.
using MakeWidget = QWidget *(*)(QWidget *parent);

template <typename W>
QWidget *makeWidget(QWidget *parent)
{
    return new W(parent);
}

MakeWidget makerOf(const QWidget *widget)
{
    static const std::map<QString, MakeWidget> makers = {
        {"QWidget", makeWidget<QWidget>},
        {"QFrame", makeWidget<QFrame>},
        {"QGroupBox", makeWidget<QGroupBox>},
        {"QLabel", makeWidget<QLabel>},
        {"QLineEdit", makeWidget<QLineEdit>},
        {"QPlainTextEdit", makeWidget<QPlainTextEdit>},
        {"QPushButton", makeWidget<QPushButton>},
        {"QToolButton", makeWidget<QToolButton>},
        {"QCheckBox", makeWidget<QCheckBox>},
        {"QRadioButton", makeWidget<QRadioButton>},
        {"QComboBox", makeWidget<QComboBox>},
        {"QSpinBox", makeWidget<QSpinBox>},
        {"QDoubleSpinBox", makeWidget<QDoubleSpinBox>},
        {"QListWidget", makeWidget<QListWidget>},
        {"QTabWidget", makeWidget<QTabWidget>},
        {"CurrencyEdit", makeWidget<CurrencyEdit>},
        {"DateEdit", makeWidget<DateEdit>},
        {"DateTimePicker", makeWidget<DateTimePicker>},
        {"TDateTimePickerEx", makeWidget<TDateTimePickerEx>},
        {"FileNameEdit", makeWidget<FileNameEdit>},
        {"DirectoryEdit", makeWidget<DirectoryEdit>},
        {"ColorBox", makeWidget<ColorBox>},
        {"FontComboBox", makeWidget<FontComboBox>},
        {"CheckListBox", makeWidget<CheckListBox>},
        {"RadioGroup", makeWidget<RadioGroup>},
        {"StringGrid", makeWidget<StringGrid>},
        {"Splitter", makeWidget<Splitter>},
        {"DbGrid", makeWidget<DbGrid>},
    };
    const auto found = makers.find(QLatin1String(widget->metaObject()->className()));
    return found == makers.end() ? nullptr : found->second;
}

// True for a class whose constructor taking the parent widget is Q_INVOKABLE.
bool hasParentConstructor(const QMetaObject *meta)
{
    return meta->indexOfConstructor(QByteArray(meta->className()) + "(QWidget*)") >= 0;
}

bool canMakeLike(const QWidget *widget)
{
    return makerOf(widget) || hasParentConstructor(widget->metaObject());
}

// A new widget of `widget`'s class under `parent`; canMakeLike must hold.
QWidget *makeLike(const QWidget *widget, QWidget *parent)
{
    if (const MakeWidget maker = makerOf(widget))
        return maker(parent);
    return qobject_cast<QWidget *>(widget->metaObject()->newInstance(Q_ARG(QWidget *, parent)));
}

// True when `root` or anything under it is called `name` (A-Z folded).
bool nameTaken(const QObject *root, const QString &name)
{
    if (sameTextAZ(root->objectName(), name))
        return true;
    const QList<QObject *> all = root->findChildren<QObject *>();
    return std::any_of(all.begin(), all.end(), [&name](const QObject *o) { return sameTextAZ(o->objectName(), name); });
}

// Painting of a window stays off for a scope and comes back as it was, also on failure.
class UpdatesOff
{
public:
    explicit UpdatesOff(QWidget *window) : window_(window), wasOn_(window && window->updatesEnabled())
    {
        if (window_)
            window_->setUpdatesEnabled(false);
    }
    ~UpdatesOff()
    {
        if (window_)
            window_->setUpdatesEnabled(wasOn_);
    }
    UpdatesOff(const UpdatesOff &) = delete;
    UpdatesOff &operator=(const UpdatesOff &) = delete;

private:
    QPointer<QWidget> window_;
    bool wasOn_;
};

QPixmap checkBoxPicture(bool checked)
{
    QStyle *style = QApplication::style();
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight);
    QPixmap picture(w, h);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QStyleOptionButton option;
    option.rect = QRect(0, 0, w, h);
    option.palette = QApplication::palette();
    option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    return picture;
}

} // namespace

// ---- focus, colours and fields ------------------------------------------------------------

bool TCommComponent::canFocus(const QWidget *ctrl)
{
    return ctrl && ctrl->isVisible() && ctrl->isEnabled() && ctrl->parentWidget() && ctrl->parentWidget()->isVisible();
}

bool TCommComponent::SetFocus(QWidget *ctrl)
{
    if (!canFocus(ctrl))
        return false;
    try {
        ctrl->setFocus(Qt::OtherFocusReason);
        return true;
    } catch (...) {
        return false;
    }
}

bool TCommComponent::SetFocusAfterProcessMessages(QWidget *ctrl, bool forceIME)
{
    if (!canFocus(ctrl))
        return false;
    // Other handlers run meanwhile and may even delete the control.
    const QPointer<QWidget> guard(ctrl);
    QCoreApplication::processEvents();
    if (!guard)
        return false;
    try {
        ctrl->setFocus(Qt::OtherFocusReason);
        if (forceIME)
            SetControlIMEConversion(ctrl, GetIMEMode(ctrl, imDontCare));
        return true;
    } catch (...) {
        return false;
    }
}

void TCommComponent::SetEnterColor(QObject *Sender)
{
    if (isPlainLineEdit(Sender) || kindOf(Sender) == TCommControlKind::CurrencyEdit) {
        auto *edit = static_cast<QWidget *>(Sender);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, QColor(0xF7, 0xF7, 0xFF)); // TColor $FFF7F7
        edit->setPalette(palette);
    } else if (isPlainComboBox(Sender)) {
        static_cast<QComboBox *>(Sender)->showPopup();
    }
}

void TCommComponent::SetExitColor(QObject *Sender)
{
    if (isPlainLineEdit(Sender) || kindOf(Sender) == TCommControlKind::CurrencyEdit) {
        auto *edit = static_cast<QWidget *>(Sender);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, edit->style()->standardPalette().color(QPalette::Base));
        edit->setPalette(palette);
    } else if (isPlainComboBox(Sender)) {
        static_cast<QComboBox *>(Sender)->hidePopup();
    }
}

QLineEdit *TCommComponent::CheckMaxLengthOfChildren(QWidget *Sender)
{
    if (!Sender)
        return nullptr;
    for (QWidget *child : childControls(Sender)) {
        if (isPlainLineEdit(child)) {
            auto *edit = static_cast<QLineEdit *>(child);
            const int limit = maxInputLength(edit);
            if (limit > 0 && edit->text().size() > limit)
                return edit;
        }
        if (QLineEdit *found = CheckMaxLengthOfChildren(child))
            return found;
    }
    return nullptr;
}

Field::SetTextHandler TCommComponent::DisableFieldSetTextEvent(Field *fld)
{
    Field::SetTextHandler handler = fld->onSetText();
    fld->setOnSetText(nullptr);
    return handler;
}

void TCommComponent::EnableFieldSetTextEvent(Field *fld, Field::SetTextHandler event)
{
    fld->setOnSetText(std::move(event));
}

// ---- text files ---------------------------------------------------------------------------

void TCommComponent::TextToTStrings(QWidget *Wnd, QStringList &List, const QString &FileName)
{
    // The whole file is read and decoded before the list changes: a file that cannot be opened
    // or decoded, or is no regular file, leaves the caller's list as it was.
    LineReadResult read;
    try {
        read = readTextLines(FileName, TextCodec::ansiCodePage());
    } catch (IoError &e) {
        e.setMessage(QStringLiteral("TCommComponent.TextToTStrings: ") + e.message());
        throw;
    }
    if (read.badLine >= 0)
        throw EncodingError(QStringLiteral("Line %1 of \"%2\" is not %3 text.")
                                .arg(read.badLine + 1)
                                .arg(FileName, TextCodec::ansiCodePage()));
    const UpdatesOff off(Wnd);
    List = read.lines;
}

void TCommComponent::TStringsToText(const QStringList &List, const QString &FileName, bool askIfExist)
{
    if (askIfExist && QFileInfo::exists(FileName)) {
        const QString question = "File " + FileName + " is already exist. Overwrite this file ?";
        int top = 0;
        int left = 0;
        TCommLogger::GetMessagePosition(question, top, left, nullptr);
        if (DialogService::instance().messageDialog(question, MsgDlgType::Confirmation, mbOK | mbCancel, mbOK,
                                                    QPoint(left, top))
            != mrOk)
            return;
    }
    QByteArray bytes;
    for (const QString &line : List)
        bytes += TextCodec::toAnsiLenient(line + QStringLiteral("\r\n"));
    WholeFileWriter file(FileName);
    if (!file.open() || !file.write(bytes) || !file.commit())
        throw IoError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, file.errorString()));
}

// ---- borderless forms and captions --------------------------------------------------------

void TCommComponent::MoveForm(QWidget *Sender)
{
    if (!Sender)
        return;
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWindow *window = Sender->window()->windowHandle())
        window->startSystemMove();
}

void TCommComponent::MakeResizableBorderNone_Form(QWidget *form)
{
    Qt::WindowFlags flags = form->windowFlags();
    flags &= ~(Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
               | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    flags |= Qt::CustomizeWindowHint | Qt::FramelessWindowHint;
    setWindowFlagsKeepingShown(form, flags);
    form->setProperty(kBorderStyleProperty, bsNone);
}

void TCommComponent::MakeResizableBorderNone_Params(std::uint32_t &style, std::uint32_t &exStyle)
{
    exStyle &= ~(WS_EX_WINDOWEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE);
    style &= ~(WS_CAPTION | DS_MODALFRAME | WS_DLGFRAME | WS_THICKFRAME);
    style |= WS_SYSMENU | WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_THICKFRAME;
}

int TCommComponent::ResizeBorderNoneForm(std::uint32_t lParam, const QPoint &clientOrigin, int W, int H, int previous)
{
    const int x = static_cast<std::int16_t>(lParam & 0xFFFF) - clientOrigin.x();
    const int y = static_cast<std::int16_t>(lParam >> 16) - clientOrigin.y();
    const bool left = x <= kSizingBorder;
    const bool right = x >= W - kSizingBorder;
    const bool top = y <= kSizingBorder;
    const bool bottom = y >= H - kSizingBorder;
    // In this order, a later rule overwriting an earlier one.
    int result = previous;
    if (left)
        result = HTLEFT;
    if (right)
        result = HTRIGHT;
    if (bottom)
        result = HTBOTTOM;
    if (top)
        result = HTTOP;
    if (left && top)
        result = HTTOPLEFT;
    if (left && bottom)
        result = HTBOTTOMLEFT;
    if (right && top)
        result = HTTOPRIGHT;
    if (right && bottom)
        result = HTBOTTOMRIGHT;
    return result;
}

bool TCommComponent::ResizeBorderNoneForm(QWidget *form, const QPoint &globalPos)
{
    if (!form || !form->windowHandle())
        return false;
    const QPoint origin = form->mapToGlobal(QPoint(0, 0));
    const auto word = [](int v) { return static_cast<std::uint32_t>(static_cast<std::uint16_t>(v)); };
    const std::uint32_t lParam = word(globalPos.x()) | (word(globalPos.y()) << 16);
    const Qt::Edges edges = edgesOf(ResizeBorderNoneForm(lParam, origin, form->width(), form->height(), 0));
    return edges && form->windowHandle()->startSystemResize(edges);
}

TCommComponent::CaptionChange TCommComponent::HideCaptionStyle(TFormBorderStyle borderStyle, std::uint32_t style)
{
    if (borderStyle == bsNone || (style & WS_CAPTION) != WS_CAPTION)
        return {style, false};
    switch (borderStyle) {
    case bsSingle:
    case bsSizeable:
        return {(style & ~WS_CAPTION) | WS_DLGFRAME, true};
    case bsDialog:
        return {(style & ~WS_CAPTION) | DS_MODALFRAME | WS_DLGFRAME, true};
    default:
        return {style, true};
    }
}

TCommComponent::CaptionChange TCommComponent::ShowCaptionStyle(TFormBorderStyle borderStyle, std::uint32_t style)
{
    if (borderStyle == bsNone || (style & WS_CAPTION) == WS_CAPTION)
        return {style, false};
    switch (borderStyle) {
    case bsSingle:
    case bsSizeable:
        return {style | WS_CAPTION, true};
    case bsDialog:
        return {style | WS_CAPTION | DS_MODALFRAME | WS_DLGFRAME, true};
    default:
        return {style, true};
    }
}

void TCommComponent::HideCaption(QWidget *form)
{
    const CaptionChange change = HideCaptionStyle(borderStyleOf(form), windowStyleOf(form));
    if (change.changed)
        applyCaption(form, change);
}

void TCommComponent::ShowCaption(QWidget *form)
{
    const CaptionChange change = ShowCaptionStyle(borderStyleOf(form), windowStyleOf(form));
    if (change.changed)
        applyCaption(form, change);
}

QSize TCommComponent::GetPanelCaptionSize(QFrame *panel)
{
    return QFontMetrics(panel->font()).size(Qt::TextSingleLine, panel->property("caption").toString());
}

int TCommComponent::GetMenuFontSize()
{
    const QFont font = QApplication::font("QMenu");
    if (font.pointSize() > 0)
        return font.pointSize();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    return MulDiv(font.pixelSize(), 72, dpi);
}

void TCommComponent::SetMenuFontSize(int nFontSize)
{
    QFont font = QApplication::font("QMenu");
    font.setPointSize(nFontSize);
    QApplication::setFont(font, "QMenu");
}

// ---- copying and duplicating ---------------------------------------------------------------

void TCommComponent::CopyObject(QObject *ObjFrom, QObject *ObjTo)
{
    if (!ObjFrom || !ObjTo)
        return;
    const QMetaObject *from = ObjFrom->metaObject();
    const QMetaObject *to = ObjTo->metaObject();
    QList<QMetaProperty> properties;
    for (int i = 0; i < from->propertyCount(); ++i)
        properties.append(from->property(i));
    std::stable_sort(properties.begin(), properties.end(), [](const QMetaProperty &a, const QMetaProperty &b) {
        return compareTextAZ(QLatin1String(a.name()), QLatin1String(b.name())) < 0;
    });
    for (const QMetaProperty &source : properties) {
        const QString name = QLatin1String(source.name());
        if (sameTextAZ(name, QStringLiteral("objectName")) || sameTextAZ(name, QStringLiteral("name")))
            continue;
        if (!source.isReadable() || !source.isWritable() || !source.isStored() || !isCopiedType(source))
            continue;
        const int index = to->indexOfProperty(source.name());
        if (index < 0)
            continue;
        const QMetaProperty target = to->property(index);
        if (target.isWritable() && target.metaType() == source.metaType())
            target.write(ObjTo, ownValue(ObjFrom, source));
    }
}

void TCommComponent::CloneProperties(QWidget *Source, QWidget *Dest)
{
    CopyObject(Source, Dest);
}

void TCommComponent::CloneEvents(QWidget *, QWidget *)
{
    // Qt connections cannot be listed, so there is nothing to copy them from.
    throw Exception(QStringLiteral("TCommComponent.CloneEvents: Not supported."));
}

void TCommComponent::DuplicateChildren(QWidget *ParentSource, bool WithEvents)
{
    if (!ParentSource)
        return;
    if (WithEvents)
        CloneEvents(nullptr, nullptr);
    const QList<QWidget *> children = ParentSource->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Every name and class is checked before anything is made.
    QStringList newNames;
    for (QWidget *child : children) {
        const QString name = child->objectName() + u'_';
        if (nameTaken(child->window(), name) || IndexOfStringArray(newNames, name) >= 0)
            throw ComponentError("A component named " + name + " already exists.");
        if (!canMakeLike(child))
            throw Exception(QStringLiteral("TCommComponent.DuplicateChildren: Cannot create a %1.")
                                .arg(QLatin1String(child->metaObject()->className())));
        newNames.append(name);
    }
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        QWidget *child = children[i];
        QWidget *copy = makeLike(child, ParentSource);
        CloneProperties(child, copy);
        copy->setObjectName(newNames[i]);
    }
}

// ---- input-method modes and enabling ---------------------------------------------------------

int TCommComponent::IMEMode2Code(TImeMode _mode)
{
    for (int i = 0; i < int(std::size(kImeModes)); ++i)
        if (kImeModes[i].mode == _mode)
            return i + 1;
    return 0;
}

TImeMode TCommComponent::IMECode2ModeOrRaise(int _code)
{
    if (_code < 1 || _code > int(std::size(kImeModes)))
        throw Exception(QStringLiteral("TCommComponent.IMECode2ModeOrRais: Invalid IMEMode code %1.").arg(_code));
    return kImeModes[_code - 1].mode;
}

TImeMode TCommComponent::IMECode2ModeDef(int _code, TImeMode _mode)
{
    try {
        return IMECode2ModeOrRaise(_code);
    } catch (const Exception &) {
        return _mode;
    }
}

QString TCommComponent::IMEMode2Desc(TImeMode _mode)
{
    const int code = IMEMode2Code(_mode);
    return code > 0 ? QLatin1String(kImeModes[code - 1].desc) : QString();
}

TImeMode TCommComponent::GetIMEMode(QWidget *Sender, TImeMode _modeDef)
{
    if (!hasImeMode(Sender))
        return _modeDef;
    const QVariant mode = Sender->property(kImeModeProperty);
    return mode.isValid() ? static_cast<TImeMode>(mode.toInt()) : imDontCare;
}

void TCommComponent::SetIMEMode(QWidget *Sender, TImeMode _mode, const QString &_name)
{
    if (!hasImeMode(Sender))
        return;
    Sender->setProperty(kImeModeProperty, int(_mode));
    if (_name != u"*")
        Sender->setProperty(kImeNameProperty, _name);
    // A date entry takes its input through its inner edit.
    auto *dateEdit = qobject_cast<DateEdit *>(Sender);
    SetWindowIMEConversion(dateEdit ? dateEdit->edit() : Sender, _mode);
}

void TCommComponent::SetIMEModeOfChildren(QWidget *Sender, TImeMode _mode, const QString &_name)
{
    if (!Sender)
        return;
    SetIMEMode(Sender, _mode, _name);
    for (QWidget *child : childControls(Sender)) {
        SetIMEMode(child, _mode, _name);
        if (!childControls(child).isEmpty())
            SetIMEModeOfChildren(child, _mode, _name);
    }
}

void TCommComponent::SetEnabledOfChildren(QWidget *Sender, bool enable)
{
    if (!Sender)
        return;
    for (QWidget *child : childControls(Sender))
        SetEnabledOfChildren(child, enable);
    Sender->setEnabled(enable);
}

// ---- find-by combo boxes ------------------------------------------------------------------

int TCommComponent::AddFindByComboBox(TCommComboBoxEx *cboBoxEx, const QString &sDefaultKey,
                                      const QString &sDefaultValue)
{
    TCommStringPairArray pairs;
    for (const int kind : {4, 1, 2, 3})
        AppendStringPair(pairs, QString::number(FindByKindToCode(kind)), FindByKindCaption(kind, 0));
    return cboBoxEx->AddComboBox(pairs, sDefaultKey, sDefaultValue);
}

// ---- Hangul input and check-box pictures --------------------------------------------------

QList<int> TCommComponent::SplitBokZaUmKeys(const QString &text, int caret)
{
    qsizetype position = 0;
    const CompoundJamo *compound = compoundAt(text, caret, position);
    if (!compound)
        return {};
    QList<int> keys{kVkBack, kVkBack};
    for (const char16_t part : {compound->first, compound->second}) {
        for (const JamoKey &key : kJamoKeys)
            if (key.jamo == part)
                keys.append(key.key);
        keys.append({kVkLeft, kVkRight});
    }
    return keys;
}

void TCommComponent::SplitBokZaUm(QLineEdit *c)
{
    if (!c || BokZaUmFlag_)
        return;
    const FlagGuard guard(BokZaUmFlag_);
    const QString text = c->text();
    qsizetype position = 0;
    const CompoundJamo *compound = compoundAt(text, c->cursorPosition(), position);
    if (!compound)
        return;
    c->setFocus(Qt::OtherFocusReason);
    // The two single consonants in place of the compound one, in the edit's own text: no key
    // presses that could reach another window.
    c->setText(text.left(position) + QChar(compound->first) + QChar(compound->second) + text.mid(position + 1));
    c->setCursorPosition(int(position) + 2);
}

void TCommComponent::CreateCheckboxBitmap(std::unique_ptr<QPixmap> &FCheck, std::unique_ptr<QPixmap> &FNoCheck)
{
    FreeCheckboxBitmap(FCheck, FNoCheck);
    FNoCheck = std::make_unique<QPixmap>(checkBoxPicture(false));
    FCheck = std::make_unique<QPixmap>(checkBoxPicture(true));
}

void TCommComponent::FreeCheckboxBitmap(std::unique_ptr<QPixmap> &FCheck, std::unique_ptr<QPixmap> &FNoCheck)
{
    FCheck.reset();
    FNoCheck.reset();
}
