#include "platform/ui/Application.h"

#include <QWidget>

int main(int argc, char **argv)
{
    Application app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kavro2012 Branch Viewer"));
    window.show();
    return app.exec();
}
