import type { BooksStatus } from '../booksStatus';

export interface SetupStep {
  id: 'gst' | 'opening' | 'bank' | 'cert' | 'ca' | 'live';
  label: string;
  done: boolean;
  /** A workspace area and section, else an app path. */
  target: { area: 'setup' | 'accounts'; section: string } | { path: string };
}

export interface SetupChecklist {
  text: string;
  steps: SetupStep[];
}

/** The six steps before the books go live, and how many are done, from the books status. */
export function booksSetupChecklist(status: BooksStatus | null | undefined): SetupChecklist {
  const cert = status?.certification?.status;
  const steps: SetupStep[] = [
    { id: 'gst', label: 'GST number & business name', done: status?.gstinConfigured === true, target: { area: 'setup', section: 'gst-profile' } },
    { id: 'opening', label: 'Opening cash & bank', done: false, target: { area: 'setup', section: 'periods' } },
    { id: 'bank', label: 'Connect bank (CSV upload)', done: false, target: { area: 'accounts', section: 'bank' } },
    { id: 'cert', label: 'First month books check', done: cert === 'PASS' || cert === 'WARN', target: { area: 'setup', section: 'certification' } },
    { id: 'ca', label: 'CA review link (optional)', done: false, target: { path: '/settings/members' } },
    { id: 'live', label: 'Go live', done: status?.certification?.rolloutStage === 'PRODUCTION', target: { area: 'setup', section: 'certification' } },
  ];
  const done = steps.filter((s) => s.done).length;
  return { text: `${done} of ${steps.length} steps done — finish before going live`, steps };
}
