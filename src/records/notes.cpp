/*
 * Builds one-line diagnostics that say where in the input or output something was noticed, and
 * writes each to the diagnostic unit with a flush; without that unit both functions return at
 * once.
 */
#include "records/notes.h"

#include <string>

namespace flowsynth {

void deck_note(Units& io, int card, std::string_view text) {
  if (io.diag == nullptr) return;
  std::string line = "flowsynth: ";
  // Without a deck the line carries only the program's name and the text.
  if (io.deck != nullptr)
    line += "unit " + std::to_string(io.deck->number()) + " (" + io.deck->name() + "), card " +
            std::to_string(card > 0 ? card : io.deck->line_number()) + ": ";
  line += text;
  io.diag->record(line.data(), line.size(), true);
  io.diag->flush();
}

void note_asterisks(Units& io, const OutUnit& unit, std::string_view section,
                    std::string_view subject, std::string_view text) {
  if (io.diag == nullptr) return;
  std::string line = "flowsynth: ";
  // Unit number 0 is shown by its name alone.
  line += unit.number() == 0 ? unit.name()
                             : "unit " + std::to_string(unit.number()) + " (" + unit.name() + ")";
  line += ", ";
  line += section;
  line += ", ";
  line += subject;
  line += ": ";
  line += text;
  io.diag->record(line.data(), line.size(), true);
  io.diag->flush();
}

}  // namespace flowsynth
