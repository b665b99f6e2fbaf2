#pragma once
// Date editors bounded by an accounting exercise: entry screens keep their dates inside the
// exercise the user works in.

class QDateTimeEdit;
struct TExerciceDatePeriode;

// The editor's minimum and maximum become the exercise's first and last days; a bound the
// exercise leaves open (0) is removed from the editor. Nothing for a null editor.
void SetDateLimite(TExerciceDatePeriode &AExercice, QDateTimeEdit *ADateEdit);
