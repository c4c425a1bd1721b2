#include "mainwindow.h"

void MainWindow::on_btnBrowseImage_clicked() { }
void MainWindow::on_btnBrowseBack_clicked() { }
void MainWindow::on_btnBrowseOutput_clicked() { }
void MainWindow::on_editImagePath_textChanged(const QString &) { }
