#pragma once
// Date editors bounded by an accounting exercise: entry screens keep their dates inside the
// exercise the user works in.

class QDateTimeEdit;
struct TExerciceDatePeriode;

// The editor's minimum and maximum become the exercise's first and last days; a bound the
// exercise leaves open (0) is removed from the editor. A nullable editor (its minimum standing for
// the empty date) keeps its minimum and stays emptiable; the dates it takes, typed or chosen in its
// calendar, are bounded instead. Nothing for a null editor.
void SetDateLimite(TExerciceDatePeriode &AExercice, QDateTimeEdit *ADateEdit);
