#!/usr/bin/perl
# Reads a table and walks its index with the Perl XBase modules, independent of ours:
# prints the record count, then "key|record number|COMPANY of that record" per entry.
use strict;
use warnings;
use XBase;
use XBase::Index;

my ($dbf, $ndx) = @ARGV;
my $table = XBase->new($dbf) or die XBase->errstr;
# Whatever the file is called (KVARNDX.DAT), it is a dBASE III index.
my $index = XBase::ndx->new($ndx, dbf => $table) or die XBase->errstr;
print "records ", $table->last_record + 1, "\n";
$index->prepare_select or die $index->errstr;
while (my ($key, $number) = $index->fetch) {
  $key =~ s/ +$//;
  my @row = $table->get_record_nf($number - 1, 0);
  print "$key|$number|$row[1]\n";
}
