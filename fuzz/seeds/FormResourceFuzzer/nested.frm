object Root: TFuzzItem
  Number = -42
  Colour = $8000001A
  Text = 'quoted ''text'''#13#10'next'
  Flag = True
  OnPing = Ping
  data 'rnFuzz' = {00FF10}
  object Child: TFuzzItem
    Number = 2147483647
    object Grandchild: TFuzzItem
      Colour = 4294967295
    end
  end
  object Sibling: TFuzzItem
    Text = #200#201
  end
end
