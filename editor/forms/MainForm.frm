object MainForm: TMainForm
  Caption = 'QE'
  ClientWidth = 390
  ClientHeight = 251
  MinTrackWidth = 200
  MinTrackHeight = 150
  Position = poScreenCenter
  Font = '8.Helv'
  Menu = MainMenu
  OnCreate = MainFormOnCreate
  OnShow = MainFormOnShow
  OnSetupShow = MainFormOnSetupShow
  OnCloseQuery = MainFormOnCloseQuery
  OnClose = MainFormOnClose
  OnActivate = MainFormOnActivate
  OnResize = MainFormOnResize
  object MainMenu: TMainMenu
    Font = '9.WarpSans'
    object FileMenu: TMenuItem
      Caption = '~File'
      object FileNewMI: TMenuItem
        Caption = '~New'#9'Ctrl+N'
        ShortCut = 'Ctrl+N'
        Hint = 'Clear the editor ready for a new file'
        OnClick = FileNewMIOnClick
      end
      object MenuItem1: TMenuItem
        Caption = '-'
      end
      object FileOpenMI: TMenuItem
        Caption = '~Open...'#9'Ctrl+O'
        ShortCut = 'Ctrl+O'
        Hint = 'Open a file'
        OnClick = FileOpenMIOnClick
      end
      object MenuItem3: TMenuItem
        Caption = '-'
      end
      object FileSaveMI: TMenuItem
        Caption = '~Save'#9'Ctrl+S'
        ShortCut = 'Ctrl+S'
        Hint = 'Save text to a file'
        OnClick = FileSaveMIOnClick
      end
      object FileSaveAsMI: TMenuItem
        Caption = 'Save ~As...'#9'Ctrl+D'
        ShortCut = 'Ctrl+D'
        Hint = 'Save to a different name'
        OnClick = FileSaveAsMIOnClick
      end
      object FileAutosaveMI: TMenuItem
        Caption = 'A~utosave...'
        Hint = 'Turn automatic saving on or off'
        HelpContext = 4
        OnClick = FileAutosaveMIOnClick
      end
      object MenuItem12: TMenuItem
        Caption = '-'
      end
      object FilePrintMI: TMenuItem
        Caption = '~Print...'#9'Ctrl+P'
        ShortCut = 'Ctrl+P'
        Hint = 'Print text'
        HelpContext = 5
        OnClick = FilePrintMIOnClick
      end
      object MenuItem6: TMenuItem
        Caption = '-'
      end
      object FileExitMI: TMenuItem
        Caption = 'E~xit'#9'Alt+F4'
        ShortCut = 'Alt+F4'
        Hint = 'Exit the program'
        OnClick = FileExitMIOnClick
      end
    end
    object EditMenu: TMenuItem
      Caption = '~Edit'
      object EditUndoMI: TMenuItem
        Caption = '~Undo'#9'Alt+BkSp'
        ShortCut = 'Alt+Backspace'
        Hint = 'Undo last change'
        OnClick = EditUndoMIOnClick
      end
      object MenuItem2: TMenuItem
        Caption = '-'
      end
      object EditCutMI: TMenuItem
        Caption = 'Cu~t'#9'Shift+Del'
        ShortCut = 'Shift+Del'
        Hint = 'Cut selected text to clipboard'
        OnClick = EditCutMIOnClick
      end
      object EditCopyMI: TMenuItem
        Caption = '~Copy'#9'Ctrl+Ins'
        ShortCut = 'Ctrl+Ins'
        Hint = 'Copy selected text to clipboard'
        OnClick = EditCopyMIOnClick
      end
      object EditPasteMI: TMenuItem
        Caption = '~Paste'#9'Shift+Ins'
        ShortCut = 'Shift+Ins'
        Hint = 'Paste text from the clipboard'
        OnClick = EditPasteMIOnClick
      end
      object MenuItem16: TMenuItem
        Caption = '-'
      end
      object EditSelectAllMI: TMenuItem
        Caption = 'Select ~All'#9'Ctrl+A'
        ShortCut = 'Ctrl+A'
        Hint = 'Select all text'
        OnClick = EditSelectAllMIOnClick
      end
      object MenuItem18: TMenuItem
        Caption = '-'
      end
      object EditFindMI: TMenuItem
        Caption = '~Find...'#9'Ctrl+F'
        ShortCut = 'Ctrl+F'
        Hint = 'Search for a piece of text'
        HelpContext = 2
        OnClick = EditFindMIOnClick
      end
      object EditFindAgainMI: TMenuItem
        Caption = 'Find A~gain'#9'Ctrl+G'
        ShortCut = 'Ctrl+G'
        Hint = 'Repeat last search'
        HelpContext = 2
        OnClick = EditFindAgainMIOnClick
      end
      object MenuItem22: TMenuItem
        Caption = '-'
      end
      object EditReplaceMI: TMenuItem
        Caption = '~Replace...'#9'Ctrl+R'
        ShortCut = 'Ctrl+R'
        Hint = 'Replace one piece of text with another'
        HelpContext = 3
        OnClick = EditReplaceMIOnClick
      end
    end
    object OptionsMenu: TMenuItem
      Caption = '~Options'
      object OptionsWrapMI: TMenuItem
        Caption = '~Wrap'#9'Ctrl+W'
        ShortCut = 'Ctrl+W'
        Hint = 'Turn word wrapping on or off'
        Checked = True
        OnClick = OptionsWrapMIOnClick
      end
      object OptionsReadOnlyMI: TMenuItem
        Caption = '~Read-only'
        Hint = 'Allow or prevent the text from being changed'
        HelpContext = 8
        OnClick = OptionsReadOnlyMIOnClick
      end
      object MenuItem8: TMenuItem
        Caption = '-'
      end
      object OptionsFontMI: TMenuItem
        Caption = '~Font...'
        Hint = 'Select editor font'
        HelpContext = 9
        OnClick = OptionsFontMIOnClick
      end
      object OptionsColorsMI: TMenuItem
        Caption = '~Colors...'
        Hint = 'Select editor colors'
        HelpContext = 9
        OnClick = OptionsColorsMIOnClick
      end
      object MenuItem5: TMenuItem
        Caption = '-'
      end
      object OptionsF3KeyActionMI: TMenuItem
        Caption = 'F3 ~key action'
        Hint = 'Set behaviour of F3 key'
        object OptionsF3ExitMI: TMenuItem
          Caption = 'E~xit'
          Hint = 'Set F3 key to exit the program'
          OnClick = OptionsF3ExitMIOnClick
        end
        object OptionsF3FindAgainMI: TMenuItem
          Caption = 'Find A~gain'
          Hint = 'Set F3 key to repeat last find'
          OnClick = OptionsF3FindAgainMIOnClick
        end
      end
      object MenuItem4: TMenuItem
        Caption = '-'
      end
      object SaveLanguageMI: TMenuItem
        Caption = 'Save/Update ~Translation'
        Hint = 'Save or update a translation file for this program'
        OnClick = SaveLanguageMIOnClick
      end
    end
    object HelpMenu: TMenuItem
      Caption = '~Help'
      object HelpContentsMI: TMenuItem
        Caption = '~Contents'#9'F1'
        Hint = 'Display help'
        OnClick = HelpContentsMIOnClick
      end
      object HelpKeysMI: TMenuItem
        Caption = 'Keys help'
        Hint = 'Keyboard shortcuts'
        OnClick = HelpKeysMIOnClick
      end
      object MenuItem29: TMenuItem
        Caption = '-'
      end
      object HelpProductInformationMI: TMenuItem
        Caption = '~Product Information'
        Hint = 'Display version information'
        OnClick = HelpProductInformationMIOnClick
      end
    end
  end
  object StatusBar: TStatusBar
    Color = $8000001A
    Font = '8.Helv'
    Spacing = 3
    Height = 21
    Panels = ('Message|200' 'INS|50' '1:3|50' 'Readonly|80')
  end
  object OpenDialog: TSystemOpenDialog
    FileName = '*.*'
    Filter = 'Text Files (*.txt)|*.txt|All Files (*.*)|*.*'
    FilterIndex = 2
    Title = 'Open File'
  end
  object SaveDialog: TSystemSaveDialog
    Filter = 'All Files|*.*|Text Files (*.txt)|*.txt'
    Title = 'Save File'
  end
  object AutosaveTimer: TTimer
    Interval = 1000
    Enabled = False
    OnTimer = AutosaveTimerOnTimer
  end
  object EditPopupMenu: TPopupMenu
    Font = '9.WarpSans Bold'
    object EditCutPMI: TMenuItem
      Caption = 'Cu~t'
      OnClick = EditCutPMIOnClick
    end
    object EditCopyPMI: TMenuItem
      Caption = '~Copy'
      OnClick = EditCopyPMIOnClick
    end
    object EditPastePMI: TMenuItem
      Caption = '~Paste'
      OnClick = EditPastePMIOnClick
    end
    object MenuItem10: TMenuItem
      Caption = '-'
    end
    object EditSelectAllPMI: TMenuItem
      Caption = 'Select ~All'
      OnClick = EditSelectAllPMIOnClick
    end
  end
  object FontDialog: TCustomFontDialog
  end
end
