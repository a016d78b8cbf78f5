// A whole flowsynth deck written from a CSV table of monthly flows and named choices: the title
// cards, the two job-control cards, the combination, ratio, tandem-group and consistency-test
// cards, the flow cards of each pass with their end card, the pass cards, and the ending job.
//
// Every choice that flowsynth would refuse or read otherwise than meant is refused before
// anything is written, naming the option and the reason.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "csvcards/to_cards.h"

namespace flowsynth::csvcards {

// The choices of the job, as the command line names them; stations by their CSV identifiers.
struct DeckChoices {
  std::vector<std::string> titles;  // columns 2-80 of up to three title cards
  int generate_years = 0;           // NYRG
  int period_years = 0;             // NYMXG; 0: periods of 100 years
  int record_periods = 0;           // MXRCS
  bool punch_flows = false;         // IPCHQ 1
  bool punch_statistics = false;    // IPCHS 1
  bool generalized = false;         // IGNRL 2
  struct Member {
    std::string id;
    std::string factor;  // as written, a decimal number of at most 8 characters
  };
  std::vector<std::vector<Member>> combinations;  // NCOMB
  struct Tandem {
    std::string down;
    std::vector<std::string> up;
  };
  std::vector<Tandem> tandems;                                  // NTNDM
  std::vector<std::pair<std::string, std::string>> consistency;  // NCSTY: independent, dependent
  std::vector<std::vector<std::string>> passes;                 // NPASS; empty: one of all
  int projections = 0;                                           // NPROJ
  std::optional<int> projection_year, projection_month;          // IYRPJ, MTHPJ
  std::optional<int> projection_end;                             // LYRPJ
  // The option texts as given, for the messages.
  std::vector<std::string> combination_texts, tandem_texts, consistency_texts, pass_texts;
};

struct ToDeckOptions {
  ToCardsOptions cards;
  DeckChoices choices;
};

// Outcome of csv_to_deck.
enum class DeckWritten { kDone, kCsvErrors, kChoicesRefused };

// Reads the CSV table of `csv` as to-cards does (its options `opt.cards`), checks the choices
// against it and writes the deck to `deck`, whole, only when the table reads and every choice
// can be run as meant. On kCsvErrors `msg` holds the CSV file's errors; on kChoicesRefused
// `refused` holds one line per refused choice ("--pass 104,105: ..."); on kDone `msg` holds the
// notes of to-cards and of the stations left out.
DeckWritten csv_to_deck(InUnit& csv, const ToDeckOptions& opt, OutUnit& deck, Messages& msg,
                        std::vector<std::string>* refused);

}  // namespace flowsynth::csvcards
