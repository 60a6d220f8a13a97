/*
 * Two tables that share the step value as index and must keep the same order: entry 10 is 440 Hz
 * and "A", entry 22 is 880 Hz and "a".
 */
#include "NoteTable.h"

const std::array<std::int16_t, NoteCount> NoteFrequencies = {
    0,    262,  277,  294,  311,  330,  349,  370,  392,  415,  440,  466,  494,  523,
    554,  587,  622,  659,  698,  740,  784,  831,  880,  932,  988,  1047, 1109, 1175,
    1245, 1319, 1397, 1480, 1568, 1661, 1760, 1865, 1976, 2093, 2217, 2349, 2489, 2637};

// H is the German B natural; AIS is the semitone below it.
const std::array<std::string_view, NoteCount> NoteNames = {
    "0",    "C",   "CIS",  "D",   "DIS",  "E",     "F",    "FIS",   "G",   "GIS",  "A",
    "AIS",  "H",   "c",    "cis", "d",    "dis",   "e",    "f",     "fis", "g",    "gis",
    "a",    "ais", "h",    "c'",  "cis'", "d'",    "dis'", "e'",    "f'",  "fis'", "g'",
    "gis'", "a'",  "ais'", "h'",  "c''",  "cis''", "d''",  "dis''", "e''"};
