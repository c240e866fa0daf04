program Units;

procedure Greet(const Name: string);
begin
  WriteLn('Hello, ', Name);
end;

function Square(X: Integer): Integer;
begin
  Square := X * X;
end;

begin
  Greet('world');
  WriteLn(Square(4));
end.
