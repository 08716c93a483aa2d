#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace Ui {
class TfKavro2012BranchViewerMain;
}

// The program's main window: a picture button for the preferences and the button that opens
// the goods stock table. It reads the command line when it is made; the run mode acts each time
// the window is shown.
class TfKavro2012BranchViewerMain : public QWidget
{
    Q_OBJECT

public:
    // Reads QCoreApplication::arguments().
    explicit TfKavro2012BranchViewerMain(QWidget *parent = nullptr);
    // Reads `arguments` (element 0 is the program's path).
    explicit TfKavro2012BranchViewerMain(const QStringList &arguments, QWidget *parent = nullptr);
    ~TfKavro2012BranchViewerMain() override;

    // The command line's run mode ("-t"), barcode ("-b") and managed goods number ("-m").
    const QString &sType() const { return sType_; }
    const QString &sBarcode() const { return sBarcode_; }
    const QString &sGoodsNo() const { return sGoodsNo_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate(const QStringList &arguments);
    void FormShow();
    void btnPreferenceClick();
    void btnGoodsStockListClick();

    std::unique_ptr<Ui::TfKavro2012BranchViewerMain> ui_;
    QString sType_;
    QString sBarcode_;
    QString sGoodsNo_;
};
