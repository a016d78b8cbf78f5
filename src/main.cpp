// flowsynth: analysis and synthetic generation of monthly river flows from card-image decks.
// The program takes no arguments: it asks on the console for the input deck, the report file and
// the card-image file (a blank answer for either output sends it to the console).
#include <cstdio>

#include "driver/run.h"

int main() {
  return flowsynth::run_program(stdin, stdout, stderr, flowsynth::read_clock());
}
