'use client';

import { useEffect } from 'react';
import { returnFromCloudSite } from '../shell/navigation';

/** A page of the cloud site opened inside the shell goes back to the shell's own page of that route. */
export function ReturnFromCloudSite() {
  useEffect(() => {
    returnFromCloudSite();
  }, []);
  return null;
}
