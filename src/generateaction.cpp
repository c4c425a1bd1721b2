#include "generateaction.h"
#include "mainwindow.h"

void MainWindow::on_btnGenerate_clicked() { }
