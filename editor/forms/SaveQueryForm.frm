object SaveQueryForm: TSaveQueryForm
  Caption = 'Warning: Unsaved Changes'
  ClientWidth = 318
  ClientHeight = 96
  BorderStyle = bsDialog
  BorderIcons = ('biSystemMenu')
  Position = poScreenCenter
  Color = $8000001A
  OnCreate = SaveQueryFormOnCreate
  OnSetupShow = SaveQueryFormOnSetupShow
  OnShow = SaveQueryFormOnShow
  object Icon: TSystemIcon
    ID = 13
    Left = 5
    Bottom = 50
    Width = 46
    Height = 46
  end
  object MessageLabel: TLabel
    Left = 55
    Bottom = 45
    Width = 256
    Height = 40
    Caption = 'Do you want to save your changes?'
    WordWrap = True
    Color = $8000001A
  end
  object SaveButton: TButton
    Left = 5
    Bottom = 5
    Width = 100
    Caption = '~Save'
    Default = True
    ModalResult = mrSave
    TabOrder = 0
  end
  object DiscardButton: TButton
    Left = 110
    Bottom = 5
    Width = 100
    Caption = '~Discard'
    ModalResult = mrDiscard
    TabOrder = 1
  end
  object CancelButton: TButton
    Left = 215
    Bottom = 5
    Caption = 'Cancel'
    Cancel = True
    ModalResult = mrCancel
    TabOrder = 2
  end
end
