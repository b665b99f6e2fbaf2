#include "kit/KvExerciceDateEdit.h"

#include "data/KvExercice.h"
#include "platform/DateTime.h"

#include <QtWidgets/QDateTimeEdit>

void SetDateLimite(TExerciceDatePeriode &AExercice, QDateTimeEdit *ADateEdit) {
    TDateTime deb = 0, fin = 0;
    AExercice.Limites(deb, fin);
    if (!ADateEdit)
        return;
    if (deb != 0)
        ADateEdit->setMinimumDateTime(DateTime::ToQDateTime(deb));
    else
        ADateEdit->clearMinimumDateTime();
    if (fin != 0)
        ADateEdit->setMaximumDateTime(DateTime::ToQDateTime(fin));
    else
        ADateEdit->clearMaximumDateTime();
}
