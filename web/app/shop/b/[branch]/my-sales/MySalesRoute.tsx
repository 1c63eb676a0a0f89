'use client';

import { MySalesPage } from '@/counter/mysales';
import { StaffSalesView } from '@/customers';

export function MySalesRoute() {
  return (
    <MySalesPage
      salesView={({ person, period }) => (
        // A new period from the page's own bar starts the view afresh on it.
        <StaffSalesView key={`${period.preset}|${period.date}|${period.from}|${period.to}`} fixedPerson={person} initialPeriod={period} />
      )}
    />
  );
}
