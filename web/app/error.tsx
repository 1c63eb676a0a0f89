'use client';

export { PageErrorView as default } from '@/foundation/root';
