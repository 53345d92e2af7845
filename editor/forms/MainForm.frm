object MainForm: TMainForm
  Caption = 'QE'
  ClientWidth = 390
  ClientHeight = 251
  MinTrackWidth = 200
  MinTrackHeight = 150
  Position = poScreenCenter
  Font = '8.Helv'
end
