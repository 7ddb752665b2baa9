/*
 * Creates the Qt application and exits with whatever runTamrel returns.
 */
#include "window/TamrelApplication.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    return tamrel::runTamrel(application);
}
