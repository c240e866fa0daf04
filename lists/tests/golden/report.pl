#!/usr/bin/perl
# Counts the words of the files named on the command line.
use strict;
use warnings;

my %count;

sub read_file {
    my ($name) = @_;
    open(my $fh, '<', $name) or die "cannot open $name: $!";
    local $/;
    return <$fh>;
}

sub count_words {
    my ($text) = @_;
    $count{lc $_}++ for $text =~ /(\w+)/g;
}

sub report
{
    for my $word (sort { $count{$b} <=> $count{$a} } keys %count) {
        printf "%6d %s\n", $count{$word}, $word;
    }
}

count_words(read_file($_)) for @ARGV;
report();
