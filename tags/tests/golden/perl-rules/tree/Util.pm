package Tool::Util;
OUR $Version = 3;
sub helper { }
1;
