#pragma once
// The three message boxes of the program. A caption is cut to 255 characters; a message is
// shown whole, since it may carry a file name.

#include <string>

void ShowInfoMessage(const std::string& Caption, const std::string& Message);
void ShowErrorMessage(const std::string& Caption, const std::string& Message);
// True exactly when OK was chosen.
bool AskOKCancel(const std::string& Caption, const std::string& Message);

// The text-input form's captions ("TextInputForm." items), translatable.
extern std::string TextInputOKButtonCaption;
extern std::string TextInputCancelButtonCaption;

// Registers the unit's translation procedure and stores the built-in captions.
void KIPDialogsInitialization();
