#include "integration/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tamrel {

bool QtClipboard::writeText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    // setText replaces whatever was there, in every format.
    clipboard->setText(QString::fromStdString(text), QClipboard::Clipboard);
    return clipboard->text(QClipboard::Clipboard) == QString::fromStdString(text);
}

} // namespace tamrel
