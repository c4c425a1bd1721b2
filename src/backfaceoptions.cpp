#include "mainwindow.h"

void MainWindow::setupBackfaceRadiosSimple() { }

bool MainWindow::simulateBacksideEnabled() const
{
    return false;
}
