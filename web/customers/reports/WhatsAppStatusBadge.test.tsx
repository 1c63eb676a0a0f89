import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { WhatsAppStatusBadge } from './WhatsAppStatusBadge';

describe('WhatsAppStatusBadge', () => {
  it.each([
    ['QUEUED', 'WhatsApp queued', 'secondary'],
    ['SUBMITTED', 'WhatsApp sent', 'secondary'],
    ['SENT', 'WhatsApp sent', 'secondary'],
    ['DELIVERED', 'Delivered', 'filled'],
    ['READ', 'Read', 'filled'],
    ['FAILED', 'WhatsApp failed', 'red'],
    ['PENDING_REVIEW', 'PENDING_REVIEW', 'secondary'],
  ])('%s', (status, text, look) => {
    const { container } = render(<WhatsAppStatusBadge status={status} />);
    expect(container.textContent).toBe(text);
    expect(container.querySelector('[data-look]')?.getAttribute('data-look')).toBe(look);
  });

  it('no status, no badge', () => {
    expect(render(<WhatsAppStatusBadge status={null} />).container.textContent).toBe('');
  });
});
