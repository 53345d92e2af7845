#pragma once
// The program's start-up steps between the runtime and the application object: the designed
// forms registered for automatic creation, and every unit's initialisation.

// Registers the nine designed forms with their form variables, in their order. Once.
void RegisterEditorForms();
// Initialises every unit, each after the units it uses, the main window's last. Once.
void InitializeEditorUnits();
