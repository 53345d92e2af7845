object AutosaveForm: TAutosaveForm
  Caption = 'Automatic Save Settings'
  ClientWidth = 352
  ClientHeight = 165
  BorderStyle = bsDialog
  BorderIcons = ('biSystemMenu')
  Position = poScreenCenter
  HelpContext = 4
  OnCreate = AutosaveFormOnCreate
  OnSetupShow = AutosaveFormOnSetupShow
  OnShow = AutosaveFormOnShow
  object OKButton: TButton
    Left = 5
    Bottom = 5
    Caption = '~OK'
    Default = True
    TabOrder = 0
    OnClick = OKButtonOnClick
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
  object NoAutoSaveRadioButton: TRadioButton
    Left = 10
    Bottom = 135
    Width = 281
    Caption = 'No automatic save'
    Hint = 'No automatic save will occur.'
    Color = $8000001A
    TabOrder = 3
    OnClick = NoAutoSaveRadioButtonOnClick
  end
  object TimedAutosaveRadioButton: TRadioButton
    Left = 10
    Bottom = 105
    Width = 141
    Caption = 'Save every'
    Hint = 'File will be saved after specified minutes'
    Color = $8000001A
    TabOrder = 4
    OnClick = TimedAutosaveRadioButtonOnClick
  end
  object MinutesEdit: TEdit
    Left = 160
    Bottom = 105
    Width = 56
    Height = 22
    NumbersOnly = True
    TabOrder = 7
  end
  object MinutesLabel: TLabel
    Left = 225
    Bottom = 105
    Caption = 'minutes'
    Color = $8000001A
  end
  object ChangesAutosaveRadioButton: TRadioButton
    Left = 10
    Bottom = 75
    Width = 141
    Caption = 'Save every'
    Hint = 'File will be saved after specified number of changes'
    Color = $8000001A
    TabOrder = 5
    OnClick = ChangesAutosaveRadioButtonOnClick
  end
  object ChangesEdit: TEdit
    Left = 160
    Bottom = 75
    Width = 56
    Height = 22
    NumbersOnly = True
    TabOrder = 8
  end
  object ChangesLabel: TLabel
    Left = 225
    Bottom = 75
    Caption = 'changes'
    Color = $8000001A
  end
  object RequireManualSaveCheckBox: TCheckBox
    Left = 30
    Bottom = 45
    Width = 316
    Caption = 'Require manual save to start'
    Hint = 'Autosave will not start until a manual save is performed.'
    Color = $8000001A
    TabOrder = 6
  end
end
