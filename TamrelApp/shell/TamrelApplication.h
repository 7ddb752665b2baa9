#pragma once

class QApplication;
class QQmlEngine;

namespace tamrel {

// Makes the QML module's types and files available to `engine` (tests call it too).
void registerTamrelQml(QQmlEngine& engine);

// Sets up the style and the engine, opens the main window and runs the event loop.
int runTamrel(QApplication& application);

} // namespace tamrel
