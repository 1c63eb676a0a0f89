import { describe, expect, it } from 'vitest';
import {
  areaReportCsv, groupTablesByArea, nextTableStatus, nextTicketStatus, readTables, readTickets, type RestaurantTable, type TableStatus, type TicketStatus,
} from './restaurantRecords';

const table = (id: string, area: string | null, sortOrder: number): RestaurantTable => ({ id, name: id, area, seats: 4, status: 'FREE', sortOrder });

describe('restaurant floor and kitchen rules', () => {
  it.each<[TableStatus, TableStatus]>([['FREE', 'OCCUPIED'], ['OCCUPIED', 'BILLED'], ['BILLED', 'FREE'], ['RESERVED', 'FREE']])(
    'a tap on a %s table makes it %s', (from, to) => expect(nextTableStatus(from)).toBe(to),
  );

  it.each<[TicketStatus, TicketStatus | null]>([['NEW', 'PREPARING'], ['PREPARING', 'READY'], ['READY', 'SERVED'], ['SERVED', null]])(
    'a %s ticket moves to %s', (from, to) => expect(nextTicketStatus(from)).toBe(to),
  );

  it('groups tables by area in first-seen order, sorted inside, with no area on the main floor', () => {
    const groups = groupTablesByArea([table('T2', null, 2), table('P1', 'Patio', 1), table('T1', null, 1)]);
    expect(groups.map((g) => [g.area, g.tables.map((t) => t.id)])).toEqual([['Main floor', ['T1', 'T2']], ['Patio', ['P1']]]);
  });

  it('writes the area file with areas quoted as spreadsheets read them', () => {
    expect(areaReportCsv([
      { area: 'Hall, AC', orderCount: 3, saleCount: 2, netSalesPaise: 123456n },
      { area: 'Roof', orderCount: 1, saleCount: 1, netSalesPaise: 5000n },
    ])).toBe('Area,Orders,Sales,Net (INR)\n"Hall, AC",3,2,1234.56\n"Roof",1,1,50.00');
    expect(areaReportCsv([{ area: 'Patio "A"', orderCount: 0, saleCount: 0, netSalesPaise: 0n }]).split('\n')[1]).toBe('"Patio ""A""",0,0,0.00');
  });

  it('reads lists answered bare or wrapped', () => {
    const raw = { id: 't1', name: 'T1', area: '', seats: 2, status: 'RESERVED', sortOrder: 1 };
    expect(readTables([raw])).toEqual(readTables({ tables: [raw] }));
    expect(readTables({ tables: [raw] })[0]).toMatchObject({ area: null, status: 'RESERVED' });
    const ticket = { id: 'k1', status: 'NEW', tableName: null, roundNumber: 1, channel: 'SWIGGY', createdAt: '2026-01-01T10:00:00Z', itemsJson: '[{"quantity":2,"name":"Dal","notes":"less salt"}]' };
    expect(readTickets({ tickets: [ticket] })).toEqual(readTickets([ticket]));
    expect(readTickets([ticket])[0]?.itemsJson).toEqual([{ quantity: 2, name: 'Dal', notes: 'less salt' }]);
  });
});
