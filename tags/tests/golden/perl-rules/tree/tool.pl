#!/usr/bin/perl
package Tool::Config;
use strict;
our $VERSION = '1.02';

# İ’è‚ğ“Ç‚Ş
sub read_config {
    my ($path) = @_;
    return domain($path);   # "domain" ends in the rule word, not as a whole word
}

  sub indented { 1 }

sub domain { return $_[0] }
begin_block();
&main();
break;
