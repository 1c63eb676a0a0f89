'use client';

import { useSearchParams } from 'next/navigation';
import { Suspense } from 'react';
import { Card, CardContent, CardDescription, CardHeader } from '../ui/Card';
import { PageLoader } from '../ui/PageLoader';
import { AuthLayoutClient } from './AuthLayoutClient';
import { AuthTitle } from './AuthTitle';
import { JoinOrganizationForm } from './JoinOrganizationForm';
import { JOIN_TEXTS } from './signInTexts';

function JoinFromAddress() {
  const params = useSearchParams();
  return <JoinOrganizationForm initialJoinCode={params.get('code') ?? ''} initialInviteLink={params.get('invite') ?? ''} />;
}

/** The staff join page, started from the "code" and "invite" of its address. */
export function JoinPageContent() {
  return (
    <AuthLayoutClient>
      <Card>
        <CardHeader>
          <AuthTitle>{JOIN_TEXTS.title}</AuthTitle>
          <CardDescription>{JOIN_TEXTS.description}</CardDescription>
        </CardHeader>
        <CardContent>
          <Suspense fallback={<PageLoader />}>
            <JoinFromAddress />
          </Suspense>
        </CardContent>
      </Card>
    </AuthLayoutClient>
  );
}
