'use client';

import '@/foundation/ui/globals.css';

export { GlobalErrorView as default } from '@/foundation/root';
