#pragma once

class QApplication;
class QQmlEngine;

namespace tamrel {

// Makes the QML module's types and files available to `engine` (tests call it too) and keeps it
// off the network.
void registerTamrelQml(QQmlEngine& engine);

// Names the application and the desktop entry that describes it.
void nameTamrelApplication();

// Names the application and chooses the Quick Controls style; before any engine exists.
void prepareTamrelApplication();

// Sets up the style and the engine, opens the main window and runs the event loop.
int runTamrel(QApplication& application);

} // namespace tamrel
