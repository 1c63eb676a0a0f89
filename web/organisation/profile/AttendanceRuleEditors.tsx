'use client';

import { useState } from 'react';
import {
  durationRulesFormValues,
  readAttendanceDurationRules,
  readAttendanceDurationRulesForm,
  readAttendanceShiftRules,
  readAttendanceShiftRulesForm,
  shiftRulesFormValues,
  type AttendanceDurationRulesFormValues,
  type AttendanceShiftRulesFormValues,
} from '@/staff/attendance/attendanceRules';
import { AttendanceDurationRulesSettingsCard, AttendanceShiftRulesSettingsCard } from '@/staff/pages/AttendanceRulesCards';
import { sortedKeys, type BusinessProfileForm } from './businessProfileModel';

type Stored = Pick<BusinessProfileForm, 'attendanceShiftRules' | 'attendanceDurationRules'>;

/**
 * The staff area's shift and duration rule cards inside the business profile's "Defaults & staff".
 * The typed fields stay as typed while the dialog is open (a number field emptied on the way to a
 * new number must not turn into 0); each change writes the stored rules the form will send, keeping
 * any keys the rules carry beyond the ones these cards edit.
 */
export function AttendanceRuleEditors({ stored, disabled, onChange }: { stored: Stored; disabled: boolean; onChange(change: Partial<Stored>): void }) {
  const [shift, setShift] = useState<AttendanceShiftRulesFormValues>(() => shiftRulesFormValues(readAttendanceShiftRules(stored.attendanceShiftRules)));
  const [duration, setDuration] = useState<AttendanceDurationRulesFormValues>(() =>
    durationRulesFormValues(readAttendanceDurationRules(stored.attendanceDurationRules)),
  );
  return (
    <>
      <AttendanceShiftRulesSettingsCard
        value={shift}
        disabled={disabled}
        onChange={(next) => {
          setShift(next);
          onChange({ attendanceShiftRules: sortedKeys({ ...stored.attendanceShiftRules, ...readAttendanceShiftRulesForm(next) }) });
        }}
      />
      <AttendanceDurationRulesSettingsCard
        value={duration}
        disabled={disabled}
        onChange={(next) => {
          setDuration(next);
          onChange({ attendanceDurationRules: sortedKeys({ ...stored.attendanceDurationRules, ...readAttendanceDurationRulesForm(next) }) });
        }}
      />
    </>
  );
}
