import { Suspense } from 'react';
import { StaffTodayPage } from '@/staff';

export default function TodayPage() {
  return (
    <Suspense>
      <StaffTodayPage />
    </Suspense>
  );
}
