object ColorsForm: TColorsForm
  Caption = 'Colors'
  ClientWidth = 388
  ClientHeight = 218
  BorderStyle = bsDialog
  BorderIcons = ('biSystemMenu')
  Position = poScreenCenter
  Color = $8000001A
  HelpContext = 9
  OnCreate = ColorsFormOnCreate
  OnSetupShow = ColorsFormOnSetupShow
  OnShow = ColorsFormOnShow
  object : TColorWheel
    Left = 10
    Bottom = 45
    Width = 141
    Height = 141
    ValueBar = ValueBar
    MarginWidth = 10
    CursorSize = 100
    Color = $8000001A
  end
  object : TValueBar
    Left = 170
    Bottom = 45
    Width = 71
    Height = 141
    MarginWidth = 10
    Dither = False
    Color = $8000001A
    OnChange = ValueBarOnChange
  end
  object TextRadioButton: TRadioButton
    Left = 10
    Bottom = 190
    Width = 81
    Color = $8000001A
    Caption = '~Text'
    Checked = True
    TabOrder = 0
    OnClick = TextRadioButtonOnClick
  end
  object BackgroundRadioButton: TRadioButton
    Left = 105
    Bottom = 190
    Width = 136
    Color = $8000001A
    Caption = '~Background'
    TabOrder = 1
    OnClick = BackgroundRadioButtonOnClick
  end
  object SampleLabel: TLabel
    Left = 255
    Bottom = 190
    Width = 48
    Height = 16
    Color = $8000001A
    Caption = '~Sample:'
    AutoSize = True
    FocusControl = SampleMemo
  end
  object SampleMemo: TMemo
    Left = 255
    Bottom = 45
    Width = 126
    Height = 141
    Lines = ('This is an example')
    TabOrder = 2
  end
  object OKButton: TButton
    Left = 5
    Bottom = 5
    Caption = '~OK'
    Default = True
    ModalResult = mrOK
    TabOrder = 3
  end
  object CancelButton: TButton
    Left = 90
    Bottom = 5
    Caption = 'Cancel'
    Cancel = True
    ModalResult = mrCancel
    TabOrder = 4
  end
  object HelpButton: TButton
    Left = 175
    Bottom = 5
    Caption = '~Help'
    ModalResult = cmHelp
    TabOrder = 5
  end
end
