// flowsynth-cards: converts CSV tables of monthly flows into the flow cards of a flowsynth deck,
// and the flow cards that flowsynth punches back into CSV tables. `flowsynth-cards --help`
// shows the command line.
#include <cstdio>

#include "csvcards/command.h"

int main(int argc, char** argv) {
  return flowsynth::csvcards::cards_main(argc, argv, stdout, stderr);
}
