object LargeFileWarningForm: TLargeFileWarningForm
  Caption = 'Large File Warning'
  ClientWidth = 311
  ClientHeight = 119
  BorderStyle = bsDialog
  BorderIcons = ('biSystemMenu')
  Position = poScreenCenter
  Color = $8000001A
  HelpContext = 10
  OnCreate = LargeFileWarningFormOnCreate
  OnSetupShow = LargeFileWarningFormOnSetupShow
  object OKButton: TButton
    Left = 5
    Bottom = 5
    Width = 81
    Caption = '~OK'
    Default = True
    ModalResult = mrOK
    TabOrder = 0
  end
  object CancelButton: TButton
    Left = 90
    Bottom = 5
    Caption = 'Cancel'
    Cancel = True
    ModalResult = mrCancel
    TabOrder = 1
  end
  object HelpButton: TButton
    Left = 175
    Bottom = 5
    Caption = '~Help'
    ModalResult = cmHelp
    TabOrder = 2
  end
  object WarningLabel: TLabel
    Left = 5
    Bottom = 65
    Width = 301
    Height = 46
    Caption = 'This file is larger than 1MB. It may take a long time to load. Continue?'
    WordWrap = True
    Color = $8000001A
  end
  object NotAgainCheckBox: TCheckBox
    Left = 5
    Bottom = 45
    Width = 241
    Caption = '~Don''t warn me again'
    TabOrder = 3
    Color = $8000001A
  end
end
