object QEPrintDialog: TQEPrintDialog
  Caption = 'Print'
  ClientWidth = 292
  ClientHeight = 186
  BorderStyle = bsDialog
  BorderIcons = ('biSystemMenu')
  Position = poScreenCenter
  HelpContext = 5
  Font = '8.Helv'
  OnCreate = QEPrintDialogOnCreate
  OnSetupShow = QEPrintDialogOnSetupShow
  OnShow = PrintDialogOnShow
  object PrinterLabel: TLabel
    Left = 5
    Bottom = 160
    Caption = '~Printer:'
    Color = $8000001A
    FocusControl = PrinterComboBox
  end
  object PrinterComboBox: TComboBox
    Left = 5
    Bottom = 138
    Width = 281
    Height = 19
    Style = csDropDownList
    DropDownCount = 4
    TabOrder = 0
    OnItemSelect = PrinterComboBoxOnItemSelect
  end
  object SetupPrinterButton: TButton
    Left = 205
    Bottom = 100
    Caption = '~Setup...'
    TabOrder = 1
    OnClick = SetupPrinterButtonOnClick
  end
  object AllRadioButton: TRadioButton
    Left = 10
    Bottom = 105
    Caption = 'All'
    Color = $8000001A
    TabOrder = 2
    OnClick = AllRadioButtonOnClick
  end
  object SelectionRadioButton: TRadioButton
    Left = 10
    Bottom = 80
    Caption = 'Selection'
    Color = $8000001A
    TabOrder = 3
    OnClick = SelectionRadioButtonOnClick
  end
  object HeaderCheckBox: TCheckBox
    Left = 10
    Bottom = 50
    Caption = '~Header'
    Checked = True
    Color = $8000001A
    TabOrder = 4
  end
  object OKButton: TButton
    Left = 5
    Bottom = 5
    Caption = '~OK'
    Default = True
    ModalResult = mrOK
    TabOrder = 5
  end
  object CancelButton: TButton
    Left = 90
    Bottom = 5
    Caption = 'Cancel'
    Cancel = True
    ModalResult = mrCancel
    TabOrder = 6
  end
  object HelpButton: TButton
    Left = 175
    Bottom = 5
    Caption = '~Help'
    ModalResult = cmHelp
    TabOrder = 7
  end
end
