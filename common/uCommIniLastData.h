#pragma once

#include "common/uCommIniFile.h"
#include "platform/core/Currency.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QWidget;

// Options of a registered control; they matter for data grids only.
enum TCommKeyControlOption : unsigned {
    ikcExcludeVisible = 1u << 0,        // the grid layout leaves out the columns' visibility
    ikcShrinkInitFieldsWidth = 1u << 1, // restoring may narrow columns below their first width
};
using TCommKeyControlOptions = unsigned;

// One registered key: the control that backs it (a plain key has none) and its options.
struct RCommKeyControl
{
    QPointer<QObject> ctrl;
    bool hasCtrl = false; // registered with a control, which may have been deleted since
    TCommKeyControlOptions opt = 0;
};

// Remembers the last values of a form's controls in one INI section: Read puts the stored
// values into the controls, Write takes them back. Key i of the section belongs to entry i of
// the control list; keys are named after the controls' objectName (upper-cased A to Z when
// stored) and registered with the caller's default, which also replaces a stored empty value.
// How a value travels depends on the control's kind (kindOf): thirty kinds of control, Qt's
// and our own widgets. Values go into the controls silently.
//
// Numbers are stored locale-free, "." and never an exponent ("100000", "12.3456"), and read
// back the same way whatever the decimal separator setting.
//
// Controls are held weakly: one deleted meanwhile is skipped with a warning in the log.
// GUI thread only.
class TCommIniLastData
{
public:
    // The file is AppPaths::baseDir() + "INI/Config.ini" in UTF-8 until changed.
    TCommIniLastData();
    TCommIniLastData(const QString &iniFname, const QWidget *form);
    TCommIniLastData(const QString &iniFname, const QString &sSection);
    ~TCommIniLastData();
    TCommIniLastData(const TCommIniLastData &) = delete;
    TCommIniLastData &operator=(const TCommIniLastData &) = delete;

    std::unique_ptr<TCommIniFile> iniFile_;
    // Entry i belongs to key i of Section().
    std::vector<RCommKeyControl> keyControlList_;

    // Section 0 of the file, made on first use.
    TCommIniSection *Section() const;
    QString GetIniFileName() const;
    void SetIniFileName(const QString &name);
    IniDocument::Encoding GetEncoding() const;
    void SetEncoding(IniDocument::Encoding encd);
    // The section is named after the form's objectName, or the given text.
    void SetSectionName(const QWidget *form);
    void SetSectionName(const QString &sName);

    // True after a Read that went through; Write stores to the file only then.
    bool Loaded() const { return loaded_; }
    // Also the section's loaded state: true lets Write store without a Read.
    void SetLoaded(bool opt);

    // Registers a control (a widget, or a TCommComboBoxEx by its combo box) under its
    // objectName. Anything else raises "TCommIniLastData.AddKey() - Invalid component type
    // "<class>"" and adds nothing.
    void AddKey(QObject *comp, const QString &defVal, TCommKeyControlOptions opt = 0);
    void AddKey(QObject *comp, int defVal, TCommKeyControlOptions opt = 0);
    // A plain key no control backs: Read and Write pass it by; Value reads and sets it.
    void AddKey(const QString &sKey, const QString &defVal, TCommKeyControlOptions opt = 0);
    void AddKey(const QString &sKey, int defVal, TCommKeyControlOptions opt = 0);

    // The first entry whose control has comp's name (folding A to Z; a widget matches widgets,
    // a code list code lists), -1 when none. By name, not by identity.
    int IndexOf(const QObject *comp) const;
    // The first key of that name (folding A to Z), -1 when none.
    int IndexOf(const QString &sKey) const;
    // comp's key name when it is registered, else "".
    QString Key(const QObject *comp) const;

    // The key's value (its default when empty); "" for an unknown key.
    QString Value(const QString &sKey) const;
    // The value of the key named after comp. Raises "TCommIniLastData.Value() - Invalid
    // component type "<class>"" for anything but a widget or a code list.
    QString Value(const QObject *comp) const;
    // Raises "TCommIniLastData.Value() - KEY "<key>" is not exist!" for an unknown key.
    void Value(const QString &sKey, const QString &sVal);

    // Reads the section and puts each value into its control. Never raises: a failure leaves
    // Loaded false, the controls before the failing key set, and one warning in the log.
    void Read();
    // Takes each control's value into the section, then stores the section when Loaded.
    // Raises "TCommIniLastData.Write(): Class "<class>" is not defined!!" for a control of no
    // known kind, and what the file-level write raises.
    void Write();

    // How numbers are stored: "." and no exponent; currency with at most 4 decimals.
    static QString FloatText(double value);
    static QString CurrencyText(Currency value);

private:
    // The control's key name: a widget's objectName, a code list's combo box's; false for
    // anything else.
    static bool NameOf(const QObject *comp, QString &name);
    // A control of entry i that still exists; nullptr (with a warning in the log) for one that
    // has been deleted, and for a plain key.
    QObject *liveControl(int i, const char *method) const;

    bool loaded_ = false;
};
