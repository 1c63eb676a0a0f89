import { Suspense } from 'react';
import { EngagementSettingsPage } from '@/customers';

export default function CustomerEngagementPage() {
  return (
    <Suspense>
      <EngagementSettingsPage />
    </Suspense>
  );
}
