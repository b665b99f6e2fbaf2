/*
 * Turns an exercise's limits into the range of a date editor, by one of two routes according to
 * whether the editor has a special text for its minimum.
 */
#include "kit/KvExerciceDateEdit.h"

#include "data/KvExercice.h"
#include "platform/DateTime.h"
#include "platform/editors/SaisieDate.h"

#include <QtWidgets/QDateTimeEdit>

void SetDateLimite(TExerciceDatePeriode &AExercice, QDateTimeEdit *ADateEdit) {
    TDateTime deb = 0, fin = 0;
    AExercice.Limites(deb, fin);
    if (!ADateEdit)
        return;
    // A nullable editor's minimum stands for its empty date: its dates are bounded apart.
    if (!ADateEdit->specialValueText().isEmpty()) {
        // An open limit is handed over as a null QDate.
        SaisieDate::Borner(ADateEdit, deb != 0 ? DateTime::ToQDate(deb) : QDate(),
                           fin != 0 ? DateTime::ToQDate(fin) : QDate());
        return;
    }
    // Qt raises the old maximum if the new minimum passes it; setting the maximum afterwards puts
    // it right.
    if (deb != 0)
        ADateEdit->setMinimumDateTime(DateTime::ToQDateTime(deb));
    else
        ADateEdit->clearMinimumDateTime();
    if (fin != 0)
        ADateEdit->setMaximumDateTime(DateTime::ToQDateTime(fin));
    else
        ADateEdit->clearMaximumDateTime();
}
