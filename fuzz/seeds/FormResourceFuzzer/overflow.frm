object R: TFuzzItem
  Number = $8000000000000000
end
