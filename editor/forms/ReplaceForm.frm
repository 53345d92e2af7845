object ReplaceForm: TReplaceForm
  Caption = 'Replace Text'
  ClientWidth = 460
  ClientHeight = 143
  BorderStyle = bsDialog
  BorderIcons = ('biSystemMenu')
  Position = poScreenCenter
  HelpContext = 3
  OnCreate = ReplaceFormOnCreate
  OnSetupShow = ReplaceFormOnSetupShow
  OnShow = ReplaceFormOnShow
  object TextToFindLabel: TLabel
    Left = 5
    Bottom = 110
    Width = 31
    Height = 16
    Color = $8000001A
    Caption = 'F~ind:'
    AutoSize = True
    FocusControl = TextToFindEdit
  end
  object TextToFindEdit: TEdit
    Left = 150
    Bottom = 110
    Width = 301
    Height = 22
    TabOrder = 0
  end
  object ReplaceTextLabel: TLabel
    Left = 5
    Bottom = 75
    Width = 86
    Height = 16
    Color = $8000001A
    Caption = '~Replace with:'
    AutoSize = True
    FocusControl = ReplaceTextEdit
  end
  object ReplaceTextEdit: TEdit
    Left = 150
    Bottom = 75
    Width = 301
    Height = 22
    TabOrder = 1
  end
  object CaseSensitiveCheckBox: TCheckBox
    Left = 5
    Bottom = 45
    Width = 206
    Color = $8000001A
    Caption = '~Case sensitive'
    TabOrder = 2
  end
  object FromTopCheckBox: TCheckBox
    Left = 220
    Bottom = 45
    Width = 231
    Color = $8000001A
    Caption = 'From ~top'
    TabOrder = 3
  end
  object FindButton: TButton
    Left = 5
    Bottom = 5
    Caption = '~Find'
    Default = True
    TabOrder = 4
    OnClick = FindButtonOnClick
  end
  object ChangeButton: TButton
    Left = 90
    Bottom = 5
    Caption = 'C~hange'
    TabOrder = 5
    OnClick = ChangeButtonOnClick
  end
  object ChangeAllButton: TButton
    Left = 175
    Bottom = 5
    Width = 111
    Caption = 'Change ~All'
    TabOrder = 6
    OnClick = ChangeAllButtonOnClick
  end
  object CancelButton: TButton
    Left = 290
    Bottom = 5
    Caption = 'Cancel'
    Cancel = True
    TabOrder = 7
    OnClick = CancelButton2OnClick
  end
  object HelpButton: TButton
    Left = 375
    Bottom = 5
    Caption = 'Help'
    ModalResult = cmHelp
    TabOrder = 8
  end
end
