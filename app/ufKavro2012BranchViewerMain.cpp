#include "app/ufKavro2012BranchViewerMain.h"

#include "app/AppFonts.h"
#include "app/CommandLine.h"
#include "app/ufConfigInput.h"
#include "app/ufGoodsStockList.h"
#include "platform/core/Strings.h"
#include "platform/ui/Application.h"
#include "ui_ufKavro2012BranchViewerMain.h"

#include <QCoreApplication>
#include <QShowEvent>
#include <QTimer>

// The glyphs live in the app library; a static library's resources join the program only when
// asked for by name. (Outside any namespace: the macro declares the resource's loader.)
static void initResources()
{
    Q_INIT_RESOURCE(appresources);
}

TfKavro2012BranchViewerMain::TfKavro2012BranchViewerMain(QWidget *parent)
    : TfKavro2012BranchViewerMain(QCoreApplication::arguments(), parent)
{}

TfKavro2012BranchViewerMain::TfKavro2012BranchViewerMain(const QStringList &arguments, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TfKavro2012BranchViewerMain>())
{
    initResources();
    ui_->setupUi(this);
    setFont(tahomaFont(16));
    // A single border: the window cannot be resized.
    setFixedSize(286, 73);
    Application::connectHandled(ui_->btnGoodsStockList, &QPushButton::clicked, this,
                                &TfKavro2012BranchViewerMain::btnGoodsStockListClick);
    Application::connectHandled(ui_->btnPreference, &QToolButton::clicked, this,
                                &TfKavro2012BranchViewerMain::btnPreferenceClick);
    FormCreate(arguments);
}

TfKavro2012BranchViewerMain::~TfKavro2012BranchViewerMain() = default;

void TfKavro2012BranchViewerMain::FormCreate(const QStringList &arguments)
{
    const CommandLine commandLine = parseCommandLine(arguments);
    sType_ = commandLine.sType;
    sBarcode_ = commandLine.sBarcode;
    sGoodsNo_ = commandLine.sGoodsNo;
}

void TfKavro2012BranchViewerMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window the window system shows again (restored from the task bar) is not the form's
    // show.
    if (!event->spontaneous())
        FormShow();
}

void TfKavro2012BranchViewerMain::FormShow()
{
    if (!sameTextAZ(sType_, QStringLiteral("STOCK")))
        return;
    // After the show has finished: the main window stays visible behind the stock form, and
    // the program lives only as long as that form.
    QTimer::singleShot(0, this, [this] {
        Application::runHandled([this] { TfGoodsStockList::Launch(sBarcode_, sGoodsNo_); });
        QCoreApplication::quit();
    });
}

void TfKavro2012BranchViewerMain::btnPreferenceClick()
{
    TfConfigInput::Launch();
}

void TfKavro2012BranchViewerMain::btnGoodsStockListClick()
{
    TfGoodsStockList::Launch(QString(), QString());
}
