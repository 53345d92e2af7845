#pragma once
// The product information dialog: name and version, a link to the web page and one for
// writing an e-mail, each opened with the user's web browser.

#include "TForm.h"

class TBevel;
class TButton;
class TEdit;
class TImage;
class TLabel;
class TLanguageFile;

// The product's web page (a host name, without a scheme), its contact address and the
// credit line. A distributor sets them here.
extern const char* const ProductWebHost;
extern const char* const ProductEmailAddress;
extern const char* const ProductCredit;

class TProductInformationForm : public TForm
{
  public:
    explicit TProductInformationForm(TComponent* AOwner);
    static const TClassInfo& ClassInfo();

    TBevel* Bevel1 = nullptr;
    TImage* LogoImage = nullptr;
    TEdit* NameAndVersionEdit = nullptr;
    TEdit* WebPageEdit = nullptr;
    TEdit* EmailEdit = nullptr;
    TLabel* CopyrightLabel = nullptr;
    TLabel* TranslationInfoLabel = nullptr;
    TButton* OKButton = nullptr;

    void ProductInformationFormOnCreate(TObject* Sender);
    void ProductInformationFormOnSetupShow(TObject* Sender);
    // The links; the dialog stays open whatever the launch says.
    void WebPageEditOnClick(TObject* Sender);
    void EmailEditOnClick(TObject* Sender);

  private:
    void OnLanguageEvent(TLanguageFile* Language, bool Apply);
};

extern TProductInformationForm* ProductInformationForm;

// Registers the classes the form resource names.
void ProductInformationFormUnitInitialization();
