/*
 * Fills in and runs the product information dialog. The constructor publishes fields and handlers
 * under string names, and the create handler then writes texts, fonts and cursors through the
 * published control pointers. A click on a link builds its URL from the text the edit holds at
 * that moment. A language event translates the whole form and then puts the credit line back.
 */
#include "ProductInformationFormUnit.h"

#include "ClassRegistry.h"
#include "KIPFormUtility.h"
#include "KIPLanguageUnit.h"
#include "TBevel.h"
#include "TButton.h"
#include "TEdit.h"
#include "TFont.h"
#include "TImage.h"
#include "TLabel.h"
#include "WebBrowserUnit.h"

const char* const ProductWebHost = "qe.example.org";
const char* const ProductEmailAddress = "qe@example.org";
const char* const ProductCredit = "Copyright (C) the qe authors";

TProductInformationForm* ProductInformationForm = nullptr;

namespace
{
// A copy of the form's font with exactly these attributes.
PFont FontWith(const PFont& font, TFontAttributes attributes)
{
    // Changing the attributes on a copy leaves the form's own font as it was.
    PFont copy = font->Copy();
    copy->SetAttributes(attributes);
    return copy;
}
} // namespace

TProductInformationForm::TProductInformationForm(TComponent* AOwner) : TForm(AOwner)
{
    PublishField("Bevel1", Bevel1);
    PublishField("LogoImage", LogoImage);
    PublishField("NameAndVersionEdit", NameAndVersionEdit);
    PublishField("WebPageEdit", WebPageEdit);
    PublishField("EmailEdit", EmailEdit);
    PublishField("CopyrightLabel", CopyrightLabel);
    PublishField("TranslationInfoLabel", TranslationInfoLabel);
    PublishField("OKButton", OKButton);
    PublishMethod("ProductInformationFormOnCreate",
                  &TProductInformationForm::ProductInformationFormOnCreate);
    PublishMethod("ProductInformationFormOnSetupShow",
                  &TProductInformationForm::ProductInformationFormOnSetupShow);
    PublishMethod("WebPageEditOnClick", &TProductInformationForm::WebPageEditOnClick);
    PublishMethod("EmailEditOnClick", &TProductInformationForm::EmailEditOnClick);
}

void TProductInformationForm::ProductInformationFormOnCreate(TObject*)
{
    // The control pointers start as null, so they must have been filled in before this handler
    // runs.
    WebPageEdit->SetText(ProductWebHost);
    EmailEdit->SetText(ProductEmailAddress);
    CopyrightLabel->SetCaption(ProductCredit);
    RegisterLanguageEvent(this, &TProductInformationForm::OnLanguageEvent);
    NameAndVersionEdit->SetFont(FontWith(GetFont(), faBold));
    const PFont linkFont = FontWith(GetFont(), faUnderScore);
    WebPageEdit->SetFont(linkFont);
    EmailEdit->SetFont(linkFont);
    WebPageEdit->SetCursor(LinkPointerCursor());
    EmailEdit->SetCursor(LinkPointerCursor());
}

void TProductInformationForm::ProductInformationFormOnSetupShow(TObject*)
{
    ScaleFormToFont(this, 11, 16);
}

void TProductInformationForm::WebPageEditOnClick(TObject*)
{
    // The scheme is added here, so ProductWebHost must not carry one, or the URL would have two.
    LaunchURL("http://" + WebPageEdit->GetText());
}

void TProductInformationForm::EmailEditOnClick(TObject*)
{
    // A mail address takes the scheme and a colon, no slashes.
    LaunchURL("mailto:" + EmailEdit->GetText());
}

void TProductInformationForm::OnLanguageEvent(TLanguageFile* Language, bool Apply)
{
    Language->TranslateComponent(this, Apply);
    // The translation covers the whole form, this label included. Setting the credit last keeps a
    // translated caption from replacing it.
    CopyrightLabel->SetCaption(ProductCredit);
}

const TClassInfo& TProductInformationForm::ClassInfo()
{
    static const TClassInfo info = TClassInfo::Describe<TProductInformationForm>(
        "TProductInformationForm", &TForm::ClassInfo());
    return info;
}

void ProductInformationFormUnitInitialization()
{
    // Lists the form and the five control classes its fields use; a field of another control class
    // needs its entry here too.
    RegisterClasses({&TProductInformationForm::ClassInfo(), &TBevel::ClassInfo(),
                     &TLabel::ClassInfo(), &TImage::ClassInfo(), &TButton::ClassInfo(),
                     &TEdit::ClassInfo()});
}
