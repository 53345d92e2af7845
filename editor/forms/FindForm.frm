object FindForm: TFindForm
  Caption = 'Find Text'
  ClientWidth = 294
  ClientHeight = 131
  BorderStyle = bsDialog
  BorderIcons = ('biSystemMenu')
  Position = poScreenCenter
  HelpContext = 2
  OnCreate = FindFormOnCreate
  OnSetupShow = FindFormOnSetupShow
  OnShow = FindFormOnShow
  object TextToFindLabel: TLabel
    Left = 5
    Bottom = 105
    Width = 31
    Height = 16
    Color = $8000001A
    Caption = 'F~ind:'
    AutoSize = True
    FocusControl = TextToFindEdit
  end
  object TextToFindEdit: TEdit
    Left = 80
    Bottom = 100
    Width = 206
    Height = 22
    TabOrder = 0
  end
  object CaseSensitiveCheckBox: TCheckBox
    Left = 80
    Bottom = 70
    Width = 206
    Color = $8000001A
    Caption = '~Case sensitive'
    TabOrder = 1
  end
  object FromTopCheckBox: TCheckBox
    Left = 80
    Bottom = 45
    Width = 206
    Color = $8000001A
    Caption = 'From ~top'
    TabOrder = 2
  end
  object OKButton: TButton
    Left = 5
    Bottom = 5
    Width = 91
    Caption = '~Find'
    ModalResult = mrOK
    Default = True
    TabOrder = 3
    OnClick = OKButtonOnClick
  end
  object CancelButton: TButton
    Left = 100
    Bottom = 5
    Width = 91
    Caption = 'Cancel'
    ModalResult = mrCancel
    Cancel = True
    TabOrder = 4
    OnClick = CancelButtonOnClick
  end
  object HelpButton: TButton
    Left = 195
    Bottom = 5
    Width = 91
    Caption = '~Help'
    ModalResult = cmHelp
    TabOrder = 5
  end
end
