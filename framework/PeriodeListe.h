#pragma once
// The period a list reads, as its two date editors show it.

class TBasekvSqlGridInfoParams;
class TKvDateEdit;

// Shows the dates that are set and, for the others, the bounds of the list's exercise, which an
// unset date leaves the list on. Shown only: the parameters keep their unset dates, so that they
// are neither highlighted as a filter nor saved as the list's own period. The caller raises its
// data-change counter around the call (the editors' change handlers react to the user only).
void MontrerPeriode(TBasekvSqlGridInfoParams &AParams, TKvDateEdit *ADateDeb, TKvDateEdit *ADateFin);
