#include "appearance.h"
#include "mainwindow.h"

// Qt
#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // After the application object, so the look wins over any style picked from the command
    // line or the environment.
    Appearance::apply(app);
    MainWindow window;
    window.show();
    return app.exec();
}
